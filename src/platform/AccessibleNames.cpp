#include "AccessibleNames.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>

namespace vellicor {
namespace {

// What Qt tells a reader by itself (a button's text, a buddy label for most fields); a name without
// a letter or digit ("...") says nothing.
QString NameQtReads(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    const QString name = face ? face->text(QAccessible::Name).trimmed() : QString();
    return name.contains(QRegularExpression(QStringLiteral("\\w"))) ? name : QString();
}

// The text of the label whose buddy the widget is; a drop-down list reads its current item instead.
QString BuddyLabelText(QWidget* widget, QWidget* window) {
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() == widget) return label->text().remove('&').trimmed();
    return {};
}

QString PagesName(const QTabWidget* pages) {
    QStringList names;
    for (int index = 0; index < pages->count(); ++index) names << pages->tabText(index).remove('&');
    return QStringLiteral("Pages: ") + names.join(QStringLiteral(", "));
}

QString NameFromSurroundings(QWidget* widget) {
    if (const auto* pages = qobject_cast<QTabWidget*>(widget)) return PagesName(pages);
    if (!widget->toolTip().trimmed().isEmpty()) return widget->toolTip().trimmed();
    for (QWidget* up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        if (const auto* group = qobject_cast<QGroupBox*>(up); group && !group->title().trimmed().isEmpty())
            return group->title().remove('&').trimmed();
    return {};
}

class NameOnFirstShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && !widget->property(kNamed).toBool()) {
                widget->setProperty(kNamed, true);
                NameControlsOf(widget);
            }
        }
        return false;
    }

private:
    static constexpr const char* kNamed = "vellicorControlsNamed";
};

} // namespace

void NameControlsOf(QWidget* window) {
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // A text box that kept Tab would trap the keyboard; Ctrl+Tab does not leave it either.
        if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) plain->setTabChangesFocus(true);
        if (auto* rich = qobject_cast<QTextEdit*>(widget)) rich->setTabChangesFocus(true);
        const bool pages = qobject_cast<QTabWidget*>(widget) != nullptr;  // its tab bar takes the focus
        if ((!pages && !(widget->focusPolicy() & Qt::TabFocus)) || !widget->accessibleName().isEmpty()) continue;
        QString name = BuddyLabelText(widget, window);
        if (name.isEmpty() && !NameQtReads(widget).isEmpty()) continue;
        if (name.isEmpty()) name = NameFromSurroundings(widget);
        if (!name.isEmpty()) widget->setAccessibleName(name);
    }
}

void NameControlsOfEveryWindow(QApplication& application) { application.installEventFilter(new NameOnFirstShow(&application)); }

} // namespace vellicor
