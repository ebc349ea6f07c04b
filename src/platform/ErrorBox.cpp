#include "ErrorBox.h"

#include "MessageBox.h"

namespace vellicor {

void ShowErrorBox(const QString& text) {
    MessageBox(QStringLiteral("Vellicor"), text, MsgButtons::Ok, MsgIcon::Error);
}

void ShowException(const std::exception& error) {
    // Core texts are 8-bit bytes in the platform's encoding.
    ShowErrorBox(QString::fromLocal8Bit(error.what()));
}

} // namespace vellicor
