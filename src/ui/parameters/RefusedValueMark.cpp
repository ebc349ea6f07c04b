#include "RefusedValueMark.h"

#include <QString>
#include <QWidget>

void MarkRefusedValue(QWidget* control, const std::optional<std::string>& refusedText) {
    if (!refusedText) {
        if (control->property("refusedValue").toBool()) {
            control->setToolTip(QString());
            control->setStyleSheet(QString());
            control->setProperty("refusedValue", false);
        }
        return;
    }
    control->setToolTip(QStringLiteral("The file gives \"%1\", which Samba does not accept; the server uses the value shown.")
                            .arg(QString::fromLocal8Bit(refusedText->data(), static_cast<qsizetype>(refusedText->size()))));
    control->setStyleSheet(QStringLiteral("color: #b00020;"));
    control->setProperty("refusedValue", true);
}
