#pragma once
// File > Open remote...: the host, user, port and path of a configuration file on another machine,
// the hosts opened lately offered first. Gives the file's ssh:// name.
#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QLabel;
class QDialogButtonBox;

class OpenRemoteDialog : public QDialog {
    Q_OBJECT
public:
    explicit OpenRemoteDialog(QWidget* parent = nullptr);

    // ssh://[USER@]HOST[:PORT]/PATH of the fields; empty while they name no file ssh may reach.
    QString Location() const;

    // The hosts opened lately, newest first ("USER@HOST:PORT" as typed), kept in the settings.
    static QStringList RecentHosts();
    // Puts the host of Location at the front of them.
    static void RememberHost(const QString& Location);

private:
    void UpdateLocation();
    void TakeRecentHost(const QString& entry);

    // Controls, found by tests through their objectName.
    QComboBox* hostBox = nullptr;
    QLineEdit* userEdit = nullptr;
    QLineEdit* portEdit = nullptr;
    QLineEdit* pathEdit = nullptr;
    QLabel* locationLabel = nullptr;
    QDialogButtonBox* buttons = nullptr;
};
