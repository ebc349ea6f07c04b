#pragma once
// The application object. Commands run inside RunCommand (ErrorBox.h); this override is the last
// net for an error raised anywhere else in event delivery: it is shown in the error box, and the
// event counts as handled, so no exception ever unwinds into Qt's event loop.
#include <QApplication>

namespace vellicor {

class VellicorApplication : public QApplication {
public:
    VellicorApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace vellicor
