#pragma once
// Samba's check stopped a save: testparm's messages in a list, each beside the line it refers to
// and that line's text as it would be written, and marked "new" when the edit brought it (those come
// first) or "already there" when the file had it before. "Go back" (the default, and Escape) writes nothing;
// "Save anyway" accepts the dialog. "Review changes" shows what the save would change.
#include <QDialog>
#include <string>
#include <vector>

#include "ConfigurationCheck.h"
#include "ReviewDialog.h"

class CheckResultDialog : public QDialog {
    Q_OBJECT
public:
    // Target names the file; Bytes is what the save would write, where the lines are looked up.
    CheckResultDialog(QWidget* parent, const QString& Target, const std::vector<vellicor::CheckMessage>& Errors,
                      const std::string& Bytes, std::vector<DiffPane> Review);

private:
    std::vector<DiffPane> review_;
};

// The text of line Number (from 1) of Bytes, without its line end; empty past the end.
std::string LineOfText(const std::string& Bytes, int Number);
