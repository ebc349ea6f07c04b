#pragma once
// How the window reaches Samba's registry of the open file: as this user, or, once the user agreed
// after net was refused for want of rights (a registry only root may open), through the administrator
// path for every later net call on that file: pkexec of Samba's net under the polkit action
// org.vellicor.edit-registry, as a save of a file of root's goes through the administrator helper.
#include <QString>
#include <functional>
#include <string>

#include "NetConf.h"
#include "WaitWhileBusy.h"

class QWidget;

class RegistryRights {
public:
    // The net options for the registry of Configuration: the administrator's once granted for it.
    vellicor::NetConfOptions For(const std::string& Configuration) const;
    bool Granted(const std::string& Configuration) const { return !Configuration.empty() && granted_ == Configuration; }
    // The administrator path for Configuration from now on (another file's registry is asked afresh).
    void Grant(const std::string& Configuration) { granted_ = Configuration; }
    // After the authentication was cancelled or refused: the next step asks again.
    void Revoke() { granted_.clear(); }

    // Runs Call with For(Configuration) beside the window (WaitWhileBusy, under Busy). When net is
    // refused for want of rights and the administrator path is not granted yet, asks once whether to
    // use it; on Yes grants it and runs Call again through it, on No throws again net's refusal, which
    // says only the administrator may open the registry. An authentication cancelled or refused takes
    // the grant back (and is thrown).
    template <class T>
    T Run(QWidget* Parent, const QString& Busy, const std::string& Configuration,
          const std::function<T(const vellicor::NetConfOptions&)>& Call) {
        for (;;) {
            const vellicor::NetConfOptions options = For(Configuration);
            try {
                return vellicor::WaitWhileBusy<T>(Parent, Busy, [&Call, options] { return Call(options); });
            } catch (const vellicor::NetConfAccessDenied& denied) {
                if (Granted(Configuration) || !AskToElevate(Configuration, denied)) throw;
            } catch (const vellicor::NetConfElevationRefused&) {
                Revoke();
                throw;
            }
        }
    }

private:
    // The question; true (and the path granted) on Yes.
    bool AskToElevate(const std::string& Configuration, const vellicor::NetConfAccessDenied& Denied);

    std::string granted_;
};

// For tests: how net runs as this user and as the administrator; an empty function restores the real
// ones (net as this user; AdministratorNetConf()).
struct RegistryRightsSeams {
    std::function<vellicor::NetConfOptions()> Plain;
    std::function<vellicor::NetConfOptions()> Administrator;
};
void SetRegistryRightsSeams(RegistryRightsSeams Seams);
