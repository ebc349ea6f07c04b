#pragma once
// The results a dialog closes with (QDialog::done(int)); the close box gives None.
namespace vellicor {

enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3 };

} // namespace vellicor
