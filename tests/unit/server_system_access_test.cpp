// What an identity may do in a folder: worked out from owner, mode and POSIX ACLs, and, as root,
// asked of the kernel by a child that takes the identity; the two must agree. And the users pdbedit
// lists.
#include <gtest/gtest.h>

#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "SystemAccess.h"
#include "TempFolders.h"

namespace vellicor {
namespace {

// Checks what SystemAccess and its helpers answer about Samba users, folder rights and share
// descriptors. For folders, WorkedOutFolder computes the rights and SystemAccess::Folder asks the
// kernel, and both are held against one table of expected results, which needs root. For
// descriptors, small scripts take sharesec's place; one logs its calls, so the test can see when
// it ran and how often. Results are kept inside a SystemAccess object, so a new scenario starts
// with a new one.
TEST(SystemAccess, PdbeditsListGivesTheUserNames) {
    // An empty full name, as for bob, still makes a user line; blank lines and lines without
    // colons are passed over.
    EXPECT_EQ(PdbeditUsers("alice:1001:Alice A\nbob:1002:\n\nnot a user line\n"), (std::set<std::string>{"alice", "bob"}));
    EXPECT_TRUE(PdbeditUsers("").empty());
}

// One outer folder with an inner one, and what the identity may do in the inner one.
struct FolderCase {
    const char* what;
    // innerMode is applied where acl is null; otherwise the access list sets the inner folder's
    // permissions.
    unsigned outerMode, innerMode;
    const char* acl;  // the inner folder's access list, or nullptr
    // Read and write count as false where traverse is false: mode 0776 gives others rw, but
    // without x nothing inside can be reached. With an access list the mask cuts group entries:
    // g:4343:rwx under m::r-x leaves r-x, so write is false.
    bool traverse, read, write;
};

// The identity is uid 4242, gid 4242, in group 4343; the folders belong to root:root.
const FolderCase FolderCases[] = {
    {"open to all", 0755, 0777, nullptr, true, true, true},
    {"readable, not writable", 0755, 0755, nullptr, true, true, false},
    {"a parent without x", 0700, 0777, nullptr, false, false, false},
    {"the folder itself without x", 0755, 0776, nullptr, false, false, false},
    {"x without r", 0755, 0773, nullptr, true, false, true},
    {"a group's ACL grants", 0755, 0700, "u::rwx,g::---,g:4343:rwx,m::rwx,o::---", true, true, true},
    {"the mask limits it", 0755, 0700, "u::rwx,g::---,g:4343:rwx,m::r-x,o::---", true, true, false},
    {"a named user's entry wins over other", 0755, 0707, "u::rwx,u:4242:---,g::---,m::rwx,o::rwx", false, false, false},
    {"an ACL of another group does not", 0755, 0700, "u::rwx,g::---,g:4444:rwx,m::rwx,o::---", false, false, false},
};

TEST(SystemAccess, WorkedOutAnswersAreTheKernels) {
    // The mode 0755 set next lets uid 4242 pass through this folder; otherwise it could be stopped
    // here in each case, whatever the inner modes say.
    const testfiles::TempFolder root("vellicor-access");
    ::chmod(root.Path().c_str(), 0755);
    // The folders' group is root's, so neither group matches it. 4343 is there for the access
    // lists that name it.
    const AccessIdentity who{"tester", "tester", 4242, 4242, {4242, 4343}};
    const bool asRoot = ::geteuid() == 0;
    int n = 0;
    for (const FolderCase& c : FolderCases) {
        // A new number for each case gives fresh folders, so no mode or access list is left over
        // from the case before.
        const std::filesystem::path outer = root.Path() / ("outer" + std::to_string(++n)), inner = outer / "inner";
        std::filesystem::create_directories(inner);
        if (c.acl) {
            acl_t acl = ::acl_from_text(c.acl);
            // acl_from_text returns null for text it cannot read, which would be a mistake in the
            // table.
            ASSERT_NE(acl, nullptr) << c.acl;
            const int set = ::acl_set_file(inner.c_str(), ACL_TYPE_ACCESS, acl);
            ::acl_free(acl);
            // GTEST_SKIP returns from the whole test, so the cases after this one do not run
            // either.
            if (set != 0) GTEST_SKIP() << "the file system of " << root.Path() << " takes no ACLs";
        } else {
            ::chmod(inner.c_str(), c.innerMode);
        }
        ::chmod(outer.c_str(), c.outerMode);
        if (!asRoot) {
            // Not root: the folders are ours, not root's; only the answers without ownership are the same.
            continue;
        }
        const FolderAnswer computed = WorkedOutFolder(inner, who);
        // Computed tells the two sources apart: true for an answer worked out here, false below
        // for the kernel's.
        EXPECT_TRUE(computed.Computed);
        EXPECT_EQ(computed.HasAcl, c.acl != nullptr) << c.what;
        EXPECT_EQ(computed.Traverse, c.traverse) << c.what;
        EXPECT_EQ(computed.Read, c.read) << c.what;
        EXPECT_EQ(computed.Write, c.write) << c.what;
        // The fourth value, true, has the kernel asked; the test of missing folders runs with both
        // settings.
        SystemAccess system({"/dev/null", {}, std::chrono::milliseconds(5000), true, {}});
        const FolderAnswer kernel = system.Folder(inner, who);
        EXPECT_TRUE(kernel.Error.empty()) << kernel.Error;
        EXPECT_FALSE(kernel.Computed);
        EXPECT_EQ(kernel.Traverse, c.traverse) << c.what;
        EXPECT_EQ(kernel.Read, c.read) << c.what;
        EXPECT_EQ(kernel.Write, c.write) << c.what;
        // BlockedAt has to be filled exactly when the identity cannot get into the folder.
        EXPECT_EQ(kernel.BlockedAt.empty(), c.traverse) << c.what;
    }
    if (!asRoot) GTEST_SKIP() << "the kernel's answer for another identity needs root";
}

TEST(SystemAccess, AMissingFolderAndAFileAreToldApart) {
    const testfiles::TempFolder root("vellicor-access");
    const std::filesystem::path file = root.Path() / "file";
    std::FILE* made = std::fopen(file.c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    // The identity is the user running the test, so asking the kernel needs no change of user and
    // no root.
    const AccessIdentity who{"me", "me", ::getuid(), ::getgid(), {::getgid()}};
    for (const bool kernel : {true, false}) {
        SystemAccess system({"/dev/null", {}, std::chrono::milliseconds(5000), kernel, {}});
        const FolderAnswer missing = system.Folder((root.Path() / "none").string(), who);
        EXPECT_FALSE(missing.Exists);
        // A missing folder is an answer and not a failure, so Error stays empty.
        EXPECT_TRUE(missing.Error.empty());
        const FolderAnswer notFolder = system.Folder(file.string(), who);
        EXPECT_TRUE(notFolder.Exists);
        EXPECT_FALSE(notFolder.IsFolder);
    }
}

} // namespace
} // namespace vellicor

namespace vellicor {
namespace {

// sharesec runs only where the state folder keeps share_info.tdb, once for every answer, with the
// opened file; what it cannot do is said, not taken as "no descriptor".
TEST(SystemAccess, ShareDescriptorsAreAskedOfSharesecOnceAndOnlyWhereSambaKeepsThem) {
    const testfiles::TempFolder root("vellicor-sharesec");
    const std::filesystem::path calls = root.Path() / "calls", program = root.Path() / "sharesec";
    {
        // The block closes the stream before the script is run, because Linux refuses to execute a
        // file that is open for writing.
        std::ofstream script(program);
        // ">>" adds a line to the calls file for each run, so the number of lines is the number of
        // runs.
        script << "#!/bin/sh\necho \"$@\" >> " << calls.string() << "\necho '[s]'\necho 'REVISION:1'\necho 'ACL:S-1-1-0:ALLOWED/0x0/READ'\n";
    }
    ::chmod(program.c_str(), 0755);
    const std::string state = (root.Path() / "state").string();
    std::filesystem::create_directories(state);
    std::string why;
    {
        SystemAccess none({"/etc/samba/smb.conf", {}, std::chrono::milliseconds(5000), false, program.string()});
        // An empty text means that there are no descriptors; an optional without a value would not
        // equal it.
        EXPECT_EQ(none.ShareDescriptors(state, why), std::optional<std::string>(""));
        EXPECT_FALSE(std::filesystem::exists(calls)) << "sharesec ran without a share_info.tdb";
    }
    // One byte will do, since sharesec is a script here and nothing reads the database.
    std::ofstream(state + "/share_info.tdb").put('x');
    SystemAccess kept({"/etc/samba/smb.conf", {}, std::chrono::milliseconds(5000), false, program.string()});
    // Two rounds on the same object: the second must be answered from what the first one kept.
    for (int i = 0; i < 2; ++i) {
        const auto* descriptors = kept.KeptDescriptors(state, why);
        ASSERT_NE(descriptors, nullptr) << why;
        ASSERT_EQ(descriptors->count("s"), 1u);
        // The READ in the script's ACL line has to come out as this access mask.
        EXPECT_EQ(descriptors->at("s").at(0).Mask, 0x001200a9u);
    }
    std::ifstream in(calls);
    const std::string called((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One line for two rounds; a second run of sharesec would have added another.
    EXPECT_EQ(called, "-s /etc/samba/smb.conf --view-all\n");
    SystemAccess failing({"/etc/samba/smb.conf", {}, std::chrono::milliseconds(5000), false, "/bin/false"});
    // A null pointer means that the answer is not known, while an empty map would read as shares
    // without descriptors.
    EXPECT_EQ(failing.KeptDescriptors(state, why), nullptr);
    EXPECT_NE(why.find("sharesec"), std::string::npos) << why;
    // Without the rights to the database sharesec ends well and prints the names alone.
    const std::filesystem::path unopened = root.Path() / "unopened";
    {
        std::ofstream script(unopened);
        // The script ends with status 0, so the message on stderr is the sign that the list is
        // incomplete.
        script << "#!/bin/sh\necho '[s]'\necho\n"
               << "echo 'Failed to open share info database " << state << "/share_info.tdb (Permission denied)' >&2\n";
    }
    ::chmod(unopened.c_str(), 0755);
    SystemAccess denied({"/etc/samba/smb.conf", {}, std::chrono::milliseconds(5000), false, unopened.string()});
    EXPECT_EQ(denied.KeptDescriptors(state, why), nullptr);
    EXPECT_NE(why.find("Failed to open share info database"), std::string::npos) << why;
}

} // namespace
} // namespace vellicor
