// SPDX-License-Identifier: GPL-3.0-or-later
// The installed polkit policy as polkitd reads it: well-formed XML, both actions known to a polkitd of
// our own (on a private system bus, with the staged actions folder mounted over polkitd's in a mount
// namespace of the test's own, so the machine's folder is never touched), and installed where polkitd
// looks even when the prefix is /usr/local.
#include "desktop_Support.h"
#include "TestProcesses.h"

namespace vellicor::desktop {
namespace {

constexpr const char* kPolicyName = "org.vellicor.save-configuration.policy";
constexpr const char* kActionsFolder = "usr/share/polkit-1/actions";

// `cmake --install` with DESTDIR=root and the given prefix; the run's failure, or "".
std::string InstallStaged(const fs::path& root, const std::string& prefix) {
    const RunResult run = RunProgram({"/usr/bin/env", "DESTDIR=" + root.string(), VELLICOR_CMAKE, "--install",
                                      VELLICOR_BUILD_FOLDER, "--prefix", prefix},
                                     kLimit);
    return run.Succeeded() ? std::string() : DescribeFailure(run, kLimit) + "\n" + run.out + run.err;
}

class StagedPolicy : public testing::Test {
protected:
    void SetUp() override {
        const std::string failure = InstallStaged(root_.Path(), "/usr");
        ASSERT_EQ(failure, "");
        ASSERT_TRUE(fs::is_regular_file(Policy())) << Policy();
    }
    const fs::path& Root() const { return root_.Path(); }
    fs::path Actions() const { return root_.Path() / kActionsFolder; }
    fs::path Policy() const { return Actions() / kPolicyName; }
    const fs::path& Scratch() const { return scratch_.Path(); }

private:
    testfiles::TempFolder root_{"vellicor-policy-root"};
    testfiles::TempFolder scratch_{"vellicor-policy-bus"};
};

TEST_F(StagedPolicy, IsWellFormedXml) {
    const std::string xmllint = FindTool("xmllint");
    if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed (libxml2-utils)";
    const RunResult run = RunProgram({xmllint, "--noout", Policy().string()}, kLimit);
    EXPECT_TRUE(run.Succeeded()) << DescribeFailure(run, kLimit) << run.err;
    EXPECT_EQ(run.err, "");
}

// The system bus of the test alone: anyone may own any name on it, as polkitd must.
std::string BusConfiguration(const fs::path& socket) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n  <type>system</type>\n  <listen>unix:path=" + socket.string() + "</listen>\n"
           "  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n    <allow user=\"*\"/>\n"
           "    <allow own=\"*\"/>\n    <allow send_destination=\"*\"/>\n    <allow receive_sender=\"*\"/>\n"
           "  </policy>\n</busconfig>\n";
}

// Run inside the mount namespace: $1 the staged actions folder, $2 the bus configuration, $3 its
// socket. Prints what pkaction says of both actions; the bus and polkitd end with the script.
constexpr const char* kAskPrivatePolkitd = R"(set -u
mount --bind "$1" /usr/share/polkit-1/actions || exit 90
dbus-daemon --config-file="$2" --nofork --nopidfile & bus=$!
polkit=
trap 'kill $polkit $bus 2>/dev/null; wait' EXIT
for i in $(seq 100); do [ -S "$3" ] && break; sleep 0.05; done
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$3
/usr/lib/polkit-1/polkitd --no-debug & polkit=$!
for i in $(seq 100); do pkaction >/dev/null 2>&1 && break; sleep 0.05; done
pkaction --verbose --action-id org.vellicor.save-configuration
pkaction --verbose --action-id org.vellicor.reload-samba
pkaction --verbose --action-id org.vellicor.edit-registry
)";

TEST_F(StagedPolicy, PrivatePolkitdKnowsBothActions) {
    if (::geteuid() != 0) GTEST_SKIP() << "a mount namespace of the test's own needs root";
    for (const char* tool : {"unshare", "dbus-daemon", "pkaction", "bash"})
        if (FindTool(tool).empty()) GTEST_SKIP() << tool << " is not installed";
    if (::access("/usr/lib/polkit-1/polkitd", X_OK) != 0) GTEST_SKIP() << "polkitd is not installed";
    if (!fs::is_directory("/usr/share/polkit-1/actions")) GTEST_SKIP() << "polkitd has no actions folder to mount over";
    const RunResult probe = RunProgram({FindTool("unshare"), "--mount", "--propagation", "private", "true"}, kLimit);
    if (!probe.Succeeded()) GTEST_SKIP() << "no mount namespace here: " << DescribeFailure(probe, kLimit);

    // polkitd runs as its own user: it must reach the bus's socket and read the staged actions.
    for (const fs::path& folder : {Scratch(), Root()})
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    const fs::path configuration = Scratch() / "bus.conf";
    const fs::path socket = Scratch() / "bus";
    testfiles::WriteBytes(configuration, BusConfiguration(socket));
    const RunResult run = RunProgram({FindTool("unshare"), "--mount", "--propagation", "private", FindTool("bash"),
                                      "-c", kAskPrivatePolkitd, "ask-polkitd", Actions().string(),
                                      configuration.string(), socket.string()},
                                     std::chrono::seconds(60));
    ASSERT_FALSE(run.timedOut) << DescribeFailure(run, std::chrono::seconds(60));
    EXPECT_TRUE(run.Succeeded()) << DescribeFailure(run, kLimit) << run.out << run.err;
    const std::string helper = "org.freedesktop.policykit.exec.path -> /usr/libexec/vellicor/vellicor-save-helper";
    for (const std::string& expected : std::vector<std::string>{
             "org.vellicor.save-configuration:\n  description:       Save the Samba configuration\n",
          "org.vellicor.reload-samba:\n  description:       Reload the Samba configuration\n",
          "  implicit active:   auth_admin_keep\n", helper,
          "org.freedesktop.policykit.exec.argv1 -> --reload",
          "org.vellicor.edit-registry:\n  description:       Change Samba's registry configuration\n",
          "org.freedesktop.policykit.exec.path -> /usr/bin/net"})
        EXPECT_NE(run.out.find(expected), std::string::npos) << "no \"" << expected << "\" in\n" << run.out << run.err;
    // Two actions, each naming the helper.
    EXPECT_NE(run.out.find(helper), run.out.rfind(helper)) << run.out;

    const std::vector<processes::Found> left = processes::LeftNaming(configuration.string());
    EXPECT_TRUE(left.empty()) << "still running:\n" << processes::Describe(left);
}

TEST(PolicyInstall, BelowUsrLocalGoesWherePolkitdReads) {
    const testfiles::TempFolder root("vellicor-policy-local");
    ASSERT_EQ(InstallStaged(root.Path(), "/usr/local"), "");
    const fs::path policy = root.Path() / kActionsFolder / kPolicyName;
    ASSERT_TRUE(fs::is_regular_file(policy)) << "no " << policy;
    EXPECT_FALSE(fs::exists(root.Path() / "usr/local/share/polkit-1")) << "a policy polkitd never reads";
    // It names the helper where this install put it.
    EXPECT_NE(ReadBytes(policy).find(">/usr/local/libexec/vellicor/vellicor-save-helper<"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(root.Path() / "usr/local/libexec/vellicor/vellicor-save-helper"));
}

} // namespace
} // namespace vellicor::desktop
