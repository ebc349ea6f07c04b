#pragma once
// The bar above the services list of a file that brings in Samba's registry: what that means for the
// file, and a button that shows the registry's shares (net conf list, run beside the window). A
// registry only the administrator may open is said there, with a button that reads it as
// administrator.
#include <QFrame>
#include <functional>
#include <string>
#include <vector>

#include "RegistryChanges.h"

class QLabel;
class QPushButton;
class RegistryRights;

namespace vellicor {
class BackgroundJob;
}

class RegistryBar : public QFrame {
    Q_OBJECT
public:
    // Rights: how net reaches the registry, the page's, outliving the bar.
    explicit RegistryBar(RegistryRights& Rights, QWidget* parent = nullptr);

    // Shown with its text for a file whose bytes bring in the registry, hidden otherwise; Configuration
    // is the file whose registry the button lists.
    void ShowFor(const std::string& Bytes, const std::string& Configuration);
    // Where the registry's shares go once listed beside the window, after each ShowFor that shows the bar
    // (the global section left out); an answer for an older ShowFor never comes.
    void SetSharesReceiver(std::function<void(const std::vector<vellicor::RegistryShare>&)> Receiver);

signals:
    // The registry's listing came back (or why it did not), as the dialog shows it.
    void RegistryListed(const QString& Listing);

private:
    void ListRegistry();
    void ListShares();  // the shares for the receiver, beside the window
    void ReadAsAdministrator();

    RegistryRights& rights_;
    QString notice_;  // what the file's lines say of the registry
    QPushButton* admin_ = nullptr;  // shown when only the administrator may open the registry

    QLabel* text_ = nullptr;
    QPushButton* open_ = nullptr;
    vellicor::BackgroundJob* job_ = nullptr;
    vellicor::BackgroundJob* sharesJob_ = nullptr;
    std::function<void(const std::vector<vellicor::RegistryShare>&)> receiver_;
    std::string configuration_;
};
