#pragma once
// A search field over a text view: Enter (or "Next") finds the next match, Shift+Enter (or
// "Previous") the one before, both going round at the ends; every match is marked, the current one
// selected. Case does not count.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

class TextSearchBar : public QWidget {
    Q_OBJECT
public:
    // Child names start with prefix: <prefix>Search, <prefix>Next, <prefix>Previous, <prefix>Found.
    TextSearchBar(QPlainTextEdit* view, const QString& prefix, QWidget* parent);

    // True when a match was found (and selected).
    bool FindNext();
    bool FindPrevious();
    // How many matches are marked.
    int MarkedCount() const { return marked_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Find(bool backward);
    void MarkAll();

    QPlainTextEdit* view_;
    QLineEdit* field_;
    QToolButton* next_;
    QToolButton* previous_;
    QLabel* found_;
    int marked_ = 0;
    bool markQueued_ = false;  // a change of the text is marked again once it is over
};
