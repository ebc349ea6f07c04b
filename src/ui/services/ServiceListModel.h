#pragma once
// The rows of the services list: one per section, with its name, path, comment and picture. A
// table of plain values, so a file of many sections fills the list in one reset instead of three
// items and their signals per section.
#include <QAbstractTableModel>
#include <QFont>
#include <QIcon>
#include <QString>
#include <array>
#include <functional>
#include <string>
#include <vector>

class CaptionWidths;

class ServiceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        std::string name;  // the section name's bytes; the caption shows it decoded
        QString caption;
        QString path;
        QString comment;
        int image = 0;
        QString source{};  // the included file that holds the section: shown greyed, not renamed in place
    };
    // SourceColumn: where the section lives, "file", the included file or "registry".
    enum Column { NameColumn, PathColumn, CommentColumn, SourceColumn, ColumnCount };
    // Data roles of the caption cell: the section name's bytes and the picture's index.
    static constexpr int ServiceNameRole = Qt::UserRole + 1;
    static constexpr int ImageIndexRole = Qt::UserRole + 2;

    explicit ServiceListModel(QObject* parent = nullptr);

    // The picture of an image index, marked for a share of Samba's registry; asked for each caption
    // shown, so it should be a cheap lookup.
    void SetIconSource(std::function<QIcon(int image, bool registry)> IconOf);
    // Whether the row is a share of Samba's registry, not a section of the file.
    static bool InRegistry(const Row& Of) { return Of.source == RegistrySource(); }
    static QString RegistrySource() { return QStringLiteral("registry"); }

    void Reset(std::vector<Row> Rows);
    void Append(Row Added);
    void SetName(int RowNumber, const std::string& Name);
    void SetImage(int RowNumber, int Image);
    void SetDetails(int RowNumber, const QString& Path, const QString& Comment);
    // The row of the section Name (compared as Samba compares section names), or -1; a share of the
    // registry of the same name is not the section's row.
    int RowOf(const std::string& Name) const;
    const Row& At(int RowNumber) const { return rows_[static_cast<size_t>(RowNumber)]; }
    // The row whose text in Column is the widest in Widths' font, or -1 for an empty list; kept
    // until the rows change, so a view asks it as often as it likes.
    int WidestRow(int Column, CaptionWidths& Widths) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

private:
    const QString& Text(const Row& Of, int Column) const;
    void Changed() { widest_ = {}; }

    struct Widest {
        bool known = false;
        QFont font;
        int row = -1;
    };
    std::vector<Row> rows_;
    mutable std::array<Widest, ColumnCount> widest_;
    std::function<QIcon(int, bool)> iconOf_;
};
