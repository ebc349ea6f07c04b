/*
 * Routes the delivery of each event through RunCommand.
 */
#include "VellicorApplication.h"

#include "ErrorBox.h"

namespace vellicor {

// argc and argv must outlive the object, as QApplication keeps referring to them.
VellicorApplication::VellicorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VellicorApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    RunCommand([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace vellicor
