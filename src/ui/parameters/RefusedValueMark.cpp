/*
 * Gives a control an error colour and an explaining tool tip, or takes both off again; a dynamic
 * property on the control remembers whether it is marked.
 */
#include "RefusedValueMark.h"

#include <QString>
#include <QWidget>

void MarkRefusedValue(QWidget* control, const std::optional<std::string>& refusedText) {
    if (!refusedText) {
        // Only a control marked here is cleared, so a tool tip set elsewhere survives.
        if (control->property("refusedValue").toBool()) {
            control->setToolTip(QString());
            control->setStyleSheet(QString());
            control->setProperty("refusedValue", false);
        }
        return;
    }
    control->setToolTip(QStringLiteral("Samba refuses this value and will not load the file: the file gives \"%1\" here. "
                                       "Set the field to write a value Samba accepts.")
                            .arg(QString::fromLocal8Bit(refusedText->data(), static_cast<qsizetype>(refusedText->size()))));
    control->setStyleSheet(QStringLiteral("color: #b00020;"));
    control->setProperty("refusedValue", true);
}
