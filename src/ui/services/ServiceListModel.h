#pragma once
// The rows of the services list: one per section, with its name, path, comment and picture. A
// table of plain values, so a file of many sections fills the list in one reset instead of three
// items and their signals per section. A row filled from the document holds its name and picture
// alone: its caption is made from the name, its path and comment are asked of the details source when
// a view shows them (a few rows at a time, kept in a small cache), so a file of many sections is not
// held a second time in the list.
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
        int image = 0;
        // The included file that holds the section, or Samba's registry: shown greyed, not renamed in
        // place. Empty: a section of the document's own.
        QString source{};
        // Given for a row added or changed on its own; a row given neither asks the details source.
        QString path{}, comment{};
    };
    struct Details {
        QString path, comment;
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
    // The path and comment of a section of the document's own, by its name; asked for the rows a view
    // shows, and for every row when the widest path or comment is looked for.
    void SetDetailsSource(std::function<Details(const std::string& Name)> DetailsOf);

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
    QString Text(int RowNumber, int Column) const;
    const Details& DetailsOf(int RowNumber) const;
    void Changed() {
        widest_ = {};
        cached_ = {};
    }

    struct Widest {
        bool known = false;
        QFont font;
        int row = -1;
    };
    // The details of a few rows a view shows, by row number modulo the cache's size.
    struct Cached {
        int row = -1;
        Details details;
    };
    static constexpr std::size_t CacheSize = 512;

    std::vector<Row> rows_;
    mutable std::array<Widest, ColumnCount> widest_;
    mutable std::vector<Cached> cached_;  // empty until asked, emptied by every change of the rows
    std::function<QIcon(int, bool)> iconOf_;
    std::function<Details(const std::string&)> detailsOf_;
};
