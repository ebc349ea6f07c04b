/*
 * Picks the options net runs with for a configuration's registry, as this user or as administrator
 * once granted, and puts the question that leads to the grant.
 */
#include "RegistryRights.h"

#include "MessageBox.h"

namespace {

RegistryRightsSeams& Seams() {
    // Made on first use, so it does not depend on the order in which static objects are set up.
    static RegistryRightsSeams seams;
    return seams;
}

} // namespace

void SetRegistryRightsSeams(RegistryRightsSeams Seams_) { Seams() = std::move(Seams_); }

vellicor::NetConfOptions RegistryRights::For(const std::string& Configuration) const {
    const RegistryRightsSeams& seams = Seams();
    // The grant is tied to one configuration; a different path gets the plain options.
    if (Granted(Configuration)) return seams.Administrator ? seams.Administrator() : vellicor::AdministratorNetConf();
    return seams.Plain ? seams.Plain() : vellicor::NetConfOptions{};
}

bool RegistryRights::AskToElevate(const std::string& Configuration, const vellicor::NetConfAccessDenied& Denied) {
    // Any answer but Yes changes nothing, and Run then throws net's refusal on.
    if (vellicor::MessageBox(
            QObject::tr("Samba's registry as administrator"),
            QObject::tr("%1\n\nOnly the administrator (root) may open the registry this server keeps shares in. "
                        "Read and change it as administrator? Samba's net program then runs with administrator "
                        "rights for each step, and you may be asked for the administrator's password.")
                .arg(QString::fromLocal8Bit(Denied.what())),
            vellicor::MsgButtons::YesNo, vellicor::MsgIcon::Question) != vellicor::MsgResult::Yes)
        return false;
    Grant(Configuration);
    return true;
}
