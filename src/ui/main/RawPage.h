#pragma once
// The raw view's pages: the working copy's text in the raw editor, then the server's username map and
// printcap, shown read-only where they exist.
#include <QTabWidget>
#include <string>

class QPlainTextEdit;
class RawEditor;

class RawPage : public QTabWidget {
    Q_OBJECT
public:
    // The read-only pages, by their tab's index.
    enum ServerFile { UsernameMap = 1, Printcap = 2 };

    explicit RawPage(QWidget* parent = nullptr);

    RawEditor* Editor() const { return rawEditor; }
    // The working copy's bytes in the editor, its tab captioned with caption.
    void ShowWorkingCopy(const std::string& bytes, const QString& caption);
    // The server's file on its page when it exists (else the page's tab is hidden). Throws
    // vellicor::Error when it exists but cannot be read.
    void ShowServerFile(ServerFile page, const std::string& file, const QString& caption);

signals:
    // The user went from the working copy's page to another one.
    void workingCopyLeft();

private:
    QWidget* workingCopyTab = nullptr;
    QWidget* usernameMapTab = nullptr;
    QWidget* printcapFileTab = nullptr;
    RawEditor* rawEditor = nullptr;
    QPlainTextEdit* usernameMapView = nullptr;
    QPlainTextEdit* printcapFileView = nullptr;
    int shown_ = 0;  // the page shown, to know when the working copy's page is left
};
