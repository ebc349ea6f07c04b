#pragma once
// The help a user sees for one parameter: its paragraph of the installed smb.conf(5), a synonym's
// with its primary's, or why there is none.
#include <QString>
#include <string>

class QWidget;

QString HelpTextFor(const std::string& name);

// A small window showing the help of one parameter, raised again for the next one.
void ShowHelpWindow(QWidget* owner, const std::string& name);
