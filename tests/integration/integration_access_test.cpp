// Who may use a share, checked against the real server: one private smbd (LiveSmbd.h) serves a share
// for each row of a table (share settings x user x folder owner, mode and ACL, a wrong password, a
// name the username map maps, a share security descriptor); for each row, `vellicor-conf access` must
// say what smbclient gets: whether it connects, lists and writes, and whether the share is in the
// list smbclient -L gets. [homes] is asked for by "homes" and by users' names; the guest rows run again
// under map to guest = never, and under bad password with restrict anonymous = 2. The users and
// groups of the rows are made for the test and removed at its end.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "LiveSmbd.h"
#include "ProgramIdentity.h"
#include "ProgramRunner.h"
#include "integration_Process.h"

namespace vellicor::integration {
namespace {

namespace fs = std::filesystem;
using testfiles::WriteBytes;

// The test's accounts carry the run's process id ("vt<pid>x<name>"): two runs at once (two build trees
// on one machine) then never remove each other's users while they are in use.
const std::string Prefix = "vt" + std::to_string(::getpid()) + "x";
const std::string Password = "Pass-w0rd";
std::string U(const std::string& name) { return Prefix + name; }

// A program of the system's account tools; empty when missing.
std::string Tool(const char* name) {
    for (const char* folder : {"/usr/sbin/", "/sbin/", "/usr/bin/"})
        if (::access((std::string(folder) + name).c_str(), X_OK) == 0) return std::string(folder) + name;
    return {};
}

RunResult RunTool(const std::vector<std::string>& argv) { return RunProgram(argv, std::chrono::seconds(30)); }

// The test's users and groups: made at the start, removed at the end whatever the test does, and
// those of a run that was killed (its process is gone) removed first. dave has a home folder.
class TestAccounts {
public:
    static constexpr const char* Groups[] = {"staff", "other"};
    struct Account {
        const char* name;
        const char* groups;  // supplementary, comma-separated, or ""
        bool samba;          // has a Samba account
        bool home;           // has a home folder (under the folder Make is given)
    };
    static constexpr Account Users[] = {{"alice", "staff", true, false},
                                        {"bob", "", true, false},
                                        {"dave", "other", true, true},
                                        {"erin", "staff,other", true, false}};

    ~TestAccounts() { RemoveAll(); }

    // Empty when made and visible to name lookups; else why not.
    std::string Make(const fs::path& homes) {
        RemoveLeftovers();
        RemoveAll();
        for (const char* group : Groups)
            if (const RunResult r = RunTool({Tool("groupadd"), U(group)}); !r.Succeeded()) return "groupadd: " + r.err;
        for (const Account& user : Users) {
            const std::string home = user.home ? (homes / user.name).string() : "/nonexistent";
            std::vector<std::string> argv{Tool("useradd"), "-M", "-U", "-s", "/usr/sbin/nologin", "-d", home};
            std::string groups;
            for (const std::string& g : ListOf(user.groups)) groups += (groups.empty() ? "" : ",") + U(g);
            if (!groups.empty()) argv.insert(argv.end(), {"-G", groups});
            argv.push_back(U(user.name));
            if (const RunResult r = RunTool(argv); !r.Succeeded()) return "useradd: " + r.err;
        }
        // useradd has renamed the new databases into place before it ends, and no name service
        // caches here (no nscd): a lookup sees the accounts at once. A deadline, not a sleep, in case
        // a caching service is added.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (const Account& user : Users)
            while (!::getpwnam(U(user.name).c_str()))
                if (std::chrono::steady_clock::now() > deadline) return "useradd made " + U(user.name) + ", but lookups do not find it";
                else std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return {};
    }

    static std::vector<std::string> ListOf(const std::string& text) {
        std::vector<std::string> items;
        std::string item;
        for (const char c : text + ",") {
            if (c == ',') {
                if (!item.empty()) items.push_back(item);
                item.clear();
            } else {
                item += c;
            }
        }
        return items;
    }

    // The process id in a name the test made ("vt<pid>x..."); 0 for any other name.
    static pid_t RunOf(const std::string& name) {
        std::size_t end = 2;
        while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end]))) ++end;
        if (name.rfind("vt", 0) != 0 || end == 2 || end >= name.size() || name[end] != 'x') return 0;
        return static_cast<pid_t>(std::stol(name.substr(2, end - 2)));
    }
    static bool Gone(pid_t run) { return run > 0 && run != ::getpid() && ::kill(run, 0) != 0 && errno == ESRCH; }

    // Removes the accounts of runs whose process is gone.
    static void RemoveLeftovers() {
        std::vector<std::string> users, groups;
        ::setpwent();
        while (const passwd* entry = ::getpwent())
            if (Gone(RunOf(entry->pw_name))) users.emplace_back(entry->pw_name);
        ::endpwent();
        ::setgrent();
        while (const group* entry = ::getgrent())
            if (Gone(RunOf(entry->gr_name))) groups.emplace_back(entry->gr_name);
        ::endgrent();
        for (const std::string& user : users) RunTool({Tool("userdel"), user});
        for (const std::string& group : groups) RunTool({Tool("groupdel"), group});
    }

private:
    static void RemoveAll() {
        for (const Account& user : Users) RunTool({Tool("userdel"), U(user.name)});
        for (const Account& user : Users) RunTool({Tool("groupdel"), U(user.name)});
        for (const char* group : Groups) RunTool({Tool("groupdel"), U(group)});
    }

};

// smbpasswd -a -s reads the password twice from its standard input.
std::string AddSambaUser(const std::string& conf, const std::string& user, const fs::path& scratch) {
    const fs::path input = scratch / "password";
    WriteBytes(input, Password + "\n" + Password + "\n");
    const std::string smbpasswd = samba::FindProgram("smbpasswd");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args{smbpasswd, "-c", conf, "-a", "-s", user};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = ::posix_spawn(&pid, smbpasswd.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return "smbpasswd cannot start";
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "smbpasswd -a " + user + " failed";
}

struct Row {
    const char* what;
    const char* settings;  // the share's lines, ";"-separated; its path is added
    const char* user;      // without the prefix; "guest" for a connection without a name, "nosuch" unknown
    const char* owner;     // the folder's owner:group, without the prefix ("root" stays), "" for root:root
    unsigned mode;         // the folder's mode
    const char* acl;       // an access list for the folder (names without the prefix), or ""
    unsigned parentMode = 0755;  // the folder above it
    bool wrongPassword = false;  // the user gives a password that is not its own
    const char* descriptor = "";  // the share's security descriptor (sharesec --replace), or ""
};

const Row Rows[] = {
    {"the default is read only", "", "alice", "", 0777, ""},
    {"read only = no", "read only = no", "alice", "", 0777, ""},
    {"writeable, the folder not", "read only = no", "alice", "", 0755, ""},
    {"writeable = yes", "writeable = yes", "bob", "", 0777, ""},
    {"valid users @group, a member", "read only = no;valid users = @%staff", "alice", "", 0777, ""},
    {"valid users @group, not a member", "read only = no;valid users = @%staff", "bob", "", 0777, ""},
    {"valid users +group, not a member", "read only = no;valid users = +%staff", "bob", "", 0777, ""},
    {"valid users +group, a member", "read only = no;valid users = +%staff", "erin", "", 0777, ""},
    {"valid users names the user", "read only = no;valid users = %bob", "bob", "", 0777, ""},
    {"valid users names another", "read only = no;valid users = %bob", "alice", "", 0777, ""},
    {"invalid users @group, a member", "read only = no;invalid users = @%staff", "alice", "", 0777, ""},
    {"invalid users @group, not a member", "read only = no;invalid users = @%staff", "bob", "", 0777, ""},
    {"invalid users wins over valid users", "read only = no;valid users = %alice;invalid users = %alice", "alice", "", 0777, ""},
    {"valid users %U", "read only = no;valid users = %U", "bob", "", 0777, ""},
    {"valid users: a bare name is a user's, not a group's", "read only = no;valid users = %staff", "alice", "", 0777, ""},
    {"write list over read only", "read only = yes;write list = %bob", "bob", "", 0777, ""},
    {"write list, another user", "read only = yes;write list = %bob", "alice", "", 0777, ""},
    {"write list of a group", "write list = @%other", "dave", "", 0777, ""},
    {"read list over writeable", "read only = no;read list = @%staff", "alice", "", 0777, ""},
    {"read list, not in it", "read only = no;read list = @%staff", "bob", "", 0777, ""},
    {"write list over read list", "read only = no;read list = %bob;write list = %bob", "bob", "", 0777, ""},
    {"guest ok, a guest", "guest ok = yes", "guest", "", 0777, ""},
    {"guest ok and writeable, a guest", "guest ok = yes;read only = no", "guest", "", 0777, ""},
    {"no guests, a guest", "guest ok = no", "guest", "", 0777, ""},
    {"an unknown user mapped to the guest", "guest ok = yes;read only = no", "nosuch", "", 0777, ""},
    {"an unknown user where guests are not taken", "read only = no", "nosuch", "", 0777, ""},
    {"guest only: a user works as the guest", "guest ok = yes;guest only = yes;read only = no", "alice", "alice:alice", 0755, ""},
    {"force user onto a folder only it may write", "read only = no;force user = %dave", "alice", "dave:dave", 0700, ""},
    {"the same folder without force user", "read only = no", "alice", "dave:dave", 0700, ""},
    {"the folder's owner", "read only = no", "dave", "dave:dave", 0700, ""},
    {"a parent the user cannot traverse", "read only = no", "alice", "", 0777, "", 0700},
    {"x without r: writes but cannot list", "read only = no", "alice", "", 0733, ""},
    {"an ACL grants a group", "read only = no", "alice", "", 0700, "g:staff:rwx"},
    {"an ACL of a group the user is not in", "read only = no", "bob", "", 0700, "g:staff:rwx"},
    {"an ACL grants a user reading", "read only = no", "bob", "", 0700, "u:bob:r-x"},
    {"an ACL's mask takes writing away", "read only = no", "alice", "", 0700, "g:staff:rwx,m::r-x"},
    {"force group onto a group folder", "read only = no;force group = %other", "bob", "root:other", 0770, ""},
    {"the group folder without it", "read only = no", "bob", "root:other", 0770, ""},
    {"force group +group, not a member", "read only = no;force group = +%other", "bob", "root:other", 0770, ""},
    {"force group +group, a member", "read only = no;force group = +%other", "erin", "root:other", 0770, ""},
    {"a group-writable folder, a member", "read only = no", "alice", "root:staff", 0775, ""},
    {"a group-writable folder, another", "read only = no", "bob", "root:staff", 0775, ""},
    {"hosts deny of the loopback address", "hosts deny = 127.0.0.1", "alice", "", 0777, ""},
    {"hosts deny ALL", "hosts deny = ALL", "alice", "", 0777, ""},
    {"both lists name it: allow wins", "hosts deny = ALL;hosts allow = 127.0.0.1", "alice", "", 0777, ""},
    {"an allow list without it: loopback passes", "hosts allow = 192.168.1.", "alice", "", 0777, ""},
    {"a deny list without it", "hosts deny = 10.0.0.0/8", "alice", "", 0777, ""},
    {"available = no", "available = no", "alice", "", 0777, ""},
    {"admin users work as root", "read only = no;admin users = %alice", "alice", "", 0755, ""},
    {"a path that does not exist", "", "alice", "-", 0, ""},
    {"a wrong password, guests taken", "guest ok = yes;read only = no", "alice", "", 0777, "", 0755, true},
    {"a wrong password, no guests", "read only = no", "alice", "", 0777, "", 0755, true},
    {"browseable = no: not listed, but it connects", "browseable = no;read only = no", "alice", "", 0777, ""},
    {"a name the username map maps", "read only = no;valid users = %alice", "alias", "", 0777, ""},
    {"valid users sees the mapped name, not the given one", "read only = no;valid users = %alias", "alias", "", 0777, ""},
    {"a mapped name with a wrong password", "guest ok = yes", "alias", "", 0777, "", 0755, true},
    {"a \"!\" line of the map", "read only = no;valid users = %bob", "robert", "", 0777, ""},
    {"a share descriptor of reading only", "read only = no", "alice", "", 0777, "", 0755, false, "S-1-1-0:ALLOWED/0x0/READ"},
    {"a share descriptor denying everyone", "read only = no", "alice", "", 0777, "", 0755, false, "S-1-1-0:DENIED/0x0/FULL"},
    {"a share descriptor denying writing first", "read only = no", "bob", "", 0777, "", 0755, false,
     "S-1-1-0:DENIED/0x0/0x00000002,S-1-1-0:ALLOWED/0x0/FULL"},
    {"a share descriptor for authenticated users, a user", "read only = no", "bob", "", 0777, "", 0755, false,
     "S-1-5-11:ALLOWED/0x0/FULL"},
    {"access based share enum: not listed where valid users refuses", "access based share enum = yes;valid users = %bob", "alice",
     "", 0777, ""},
    {"access based share enum: listed for one valid users names", "access based share enum = yes;valid users = %bob", "bob", "",
     0777, ""},
    {"access based share enum: not listed where the descriptor refuses", "access based share enum = yes", "alice", "", 0777, "",
     0755, false, "S-1-1-0:DENIED/0x0/FULL"},
    {"a share descriptor for authenticated users, a guest", "guest ok = yes;read only = no", "guest", "", 0777, "", 0755, false,
     "S-1-5-11:ALLOWED/0x0/FULL"},
};

// What the server's map makes of the test's names: "alias" is alice, "robert" bob (on a "!" line),
// "davy" dave.
std::string UserMapText() {
    return Prefix + "alice = " + Prefix + "alias\n!" + Prefix + "bob = " + Prefix + "robert\n" + Prefix + "dave = " + Prefix +
           "davy\n";
}

// Connections that [homes] answers: the share is "homes" or a user's name (without the prefix).
struct HomeRow {
    const char* share;
    const char* user;
    bool connects, writes;
};
const HomeRow HomeRows[] = {
    {"homes", "dave", true, true},    // the user's own home share
    {"dave", "dave", true, true},
    {"dave", "alice", false, false},  // valid users = %S names dave
    {"alice", "alice", false, false}, // alice's home folder does not exist
    {"homes", "guest", false, false}, // a guest has no home
    {"homes", "davy", true, true},    // the map makes davy dave: dave's home
    {"davy", "davy", true, true},     // the share's name is mapped as well
    {"davy", "bob", false, false},    // and valid users = %S is dave
};

// Rows for a client that is not the loopback address: smbclient reaches the server through a relay
// whose connections to it come from ClientAddress, as a client on another machine's would.
const char* const ClientAddress = "127.0.0.5";
struct HostRow {
    const char* settings;  // ";"-separated
    bool connects;
};
const HostRow HostRows[] = {
    {"hosts allow = 127.0.0.5", true},
    {"hosts allow = 127.0.0.", true},
    {"hosts allow = 127.0.1.", false},
    {"hosts allow = 127.0.0.0/24", true},
    {"hosts allow = 127.0.1.0/255.255.255.0", false},
    {"hosts allow = 127.0.0.0/8 EXCEPT 127.0.0.5", false},
    {"hosts allow = 127.0.0.0/8 EXCEPT 127.0.0.6", true},
    {"hosts allow = 127.0.0.*", true},
    {"hosts deny = 127.0.0.5", false},
    {"hosts deny = ALL;hosts allow = 127.0.0.5", true},
    {"hosts deny = 127.0.0.0/8;hosts allow = 127.0.1.", false},
    {"hosts allow = 127.0.1.;hosts deny = 10.", true},
    {"hosts deny = 127.0.0.1", true},
};

// Listens on 127.0.0.1 and relays each connection to the server's port from ClientAddress. Ends
// with the object: the listening socket closes and every relay thread is joined.
class Relay {
public:
    explicit Relay(int target) : target_(target) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        ::pipe(stop_);
        accepter_ = std::thread([this] { Accept(); });
    }
    ~Relay() {
        if (accepter_.joinable()) {
            ::write(stop_[1], "x", 1);
            accepter_.join();
        }
        for (std::thread& relay : relays_) relay.join();
        for (const int fd : {listener_, stop_[0], stop_[1]})
            if (fd >= 0) ::close(fd);
    }
    int Port() const { return port_; }

private:
    void Accept() {
        while (true) {
            pollfd wait[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(wait, 2, -1) < 0 || (wait[1].revents & POLLIN)) return;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            relays_.emplace_back([this, client] { Pass(client); });
        }
    }
    void Pass(int client) {
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in from{}, to{};
        from.sin_family = to.sin_family = AF_INET;
        ::inet_pton(AF_INET, ClientAddress, &from.sin_addr);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(target_));
        if (server >= 0 && ::bind(server, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
            ::connect(server, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
            char buffer[65536];
            for (bool open = true; open;) {
                pollfd wait[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stop_[0], POLLIN, 0}};
                if (::poll(wait, 3, -1) < 0 || (wait[2].revents & POLLIN)) break;
                for (int side = 0; side < 2 && open; ++side) {
                    if (!(wait[side].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                    const ssize_t got = ::read(wait[side].fd, buffer, sizeof buffer);
                    open = got > 0 && ::write(wait[1 - side].fd, buffer, static_cast<size_t>(got)) == got;
                }
            }
        }
        if (server >= 0) ::close(server);
        ::close(client);
    }

    int target_, listener_ = -1, port_ = 0;
    int stop_[2] = {-1, -1};
    std::thread accepter_;
    std::vector<std::thread> relays_;
};

// The row's text with % before a name replaced by the prefix ("%staff" is the test's group).
std::string Prefixed(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && std::islower(static_cast<unsigned char>(text[i + 1]))) out += Prefix;
        else out += text[i];
    }
    return out;
}

std::string UserOf(const Row& row) {
    const std::string user = row.user;
    return user == "guest" ? user : U(user);
}

// Where Row i's folder is.
fs::path FolderOf(const fs::path& root, std::size_t i) { return root / ("row" + std::to_string(i)) / "folder"; }

std::string MakeFolder(const fs::path& root, std::size_t i, const Row& row) {
    const fs::path folder = FolderOf(root, i);
    fs::create_directories(folder.parent_path());
    ::chmod(folder.parent_path().c_str(), row.parentMode);
    if (std::string(row.owner) == "-") return {};
    fs::create_directory(folder);
    std::string owner = row.owner, group = "root";
    if (owner.empty()) owner = "root";
    if (const std::size_t colon = owner.find(':'); colon != std::string::npos) {
        group = owner.substr(colon + 1);
        owner.resize(colon);
    }
    if (owner != "root") owner = U(owner);
    if (group != "root") group = U(group);
    if (const RunResult r = RunTool({Tool("chown"), owner + ":" + group, folder.string()}); !r.Succeeded())
        return "chown: " + r.err;
    ::chmod(folder.c_str(), row.mode);
    if (*row.acl) {
        std::string acl;
        for (const std::string& entry : TestAccounts::ListOf(row.acl)) {
            const std::size_t first = entry.find(':'), second = entry.find(':', first + 1);
            const std::string name = entry.substr(first + 1, second - first - 1);
            acl += (acl.empty() ? "" : ",") + entry.substr(0, first + 1) + (name.empty() ? "" : U(name)) + entry.substr(second);
        }
        if (const RunResult r = RunTool({Tool("setfacl"), "-m", acl, folder.string()}); !r.Succeeded())
            return "setfacl " + acl + ": " + r.err;
    }
    return {};
}

struct ServerSays {
    bool connect = false, list = false, write = false;
    std::string output;
};

ServerSays AskServer(int port, const std::string& client, const std::string& share, const Row& row, const fs::path& put,
                     const fs::path& folder, const std::string& written = "written") {
    std::vector<std::string> argv{live_smbd::kSmbclient, "//127.0.0.1/" + share, "-p", std::to_string(port), "-s", client};
    const std::string user = UserOf(row);
    if (user == "guest") argv.push_back("-N");
    else argv.insert(argv.end(), {"-U", user + "%" + (row.wrongPassword ? "not-" + Password : Password)});
    argv.insert(argv.end(), {"-c", "ls; put " + put.string() + " " + written});
    std::error_code error;
    fs::remove(folder / written, error);  // what an earlier run wrote
    const RunResult r = RunProgram(argv, std::chrono::seconds(30));
    ServerSays says;
    says.output = r.out + r.err;
    says.list = says.output.find("blocks of size") != std::string::npos;
    says.write = fs::exists(folder / written, error);
    says.connect = says.list || says.write ||
                   (says.output.find("tree connect failed") == std::string::npos &&
                    says.output.find("session setup failed") == std::string::npos &&
                    says.output.find("NT_STATUS_LOGON_FAILURE") == std::string::npos && r.started && !r.timedOut);
    return says;
}

// Job(0) to Job(count - 1), four at a time: each is a vellicor-conf and an smbclient or two.
template <typename Job>
void FourAtATime(std::size_t count, const Job& job) {
    std::vector<std::thread> workers;
    std::atomic<std::size_t> next{0};
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (std::size_t n; (n = next++) < count;) job(n);
        });
    for (std::thread& worker : workers) worker.join();
}

// The list of shares smbclient -L gets as the row's user; "" when it gets none.
std::string Listing(int port, const std::string& client, const Row& row) {
    std::vector<std::string> argv{live_smbd::kSmbclient, "-L", "127.0.0.1", "-p", std::to_string(port), "-s", client};
    const std::string user = UserOf(row);
    if (user == "guest") argv.push_back("-N");
    else argv.insert(argv.end(), {"-U", user + "%" + (row.wrongPassword ? "not-" + Password : Password)});
    const RunResult r = RunProgram(argv, std::chrono::seconds(30));
    return r.out.find("Sharename") != std::string::npos ? r.out : std::string();
}

class AccessAgainstServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "making users and groups needs root";
        if (const std::string missing = live_smbd::MissingTool(); !missing.empty()) GTEST_SKIP() << missing;
        for (const char* tool : {"useradd", "userdel", "groupadd", "groupdel", "setfacl", "chown"})
            if (Tool(tool).empty()) GTEST_SKIP() << tool << " is not installed";
        if (samba::FindProgram("smbpasswd").empty()) GTEST_SKIP() << "smbpasswd is not installed";
        if (const std::string why = accounts_.Make(folder_.Path() / "homes"); !why.empty())
            GTEST_SKIP() << "cannot make the test's accounts: " << why;
        ::chmod(folder_.Path().c_str(), 0755);
        // dave's home folder, which [homes] serves as the share dave.
        const fs::path home = folder_.Path() / "homes" / "dave";
        fs::create_directories(home);
        ASSERT_EQ(::chown(home.c_str(), ::getpwnam(U("dave").c_str())->pw_uid, ::getpwnam(U("dave").c_str())->pw_gid), 0);
        ::chmod(home.c_str(), 0700);
        if (!server_.Prepare()) GTEST_SKIP() << "no free port on 127.0.0.1";
    }

    void TearDown() override {
        server_.Stop();
        const std::vector<processes::Found> left = server_.Remaining();
        EXPECT_TRUE(left.empty()) << "still running:\n" << processes::Describe(left);
    }

    TempFolder folder_;
    TestAccounts accounts_;
    live_smbd::Server server_{folder_.Path()};
};

TEST_F(AccessAgainstServer, EveryRowAgreesWithWhatSmbclientGets) {
    const fs::path root = folder_.Path() / "rows";
    fs::create_directories(root);
    const std::string conf = (folder_.Path() / "smb.conf").string();
    std::string text = server_.GlobalSection();
    const std::size_t count = std::size(Rows);
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(MakeFolder(root, i, Rows[i]), "") << Rows[i].what;
        text += "\n[row" + std::to_string(i) + "]\n   path = " + FolderOf(root, i).string() + "\n";
        std::string settings = Prefixed(Rows[i].settings);
        for (std::size_t start = 0; start < settings.size();) {
            std::size_t end = settings.find(';', start);
            if (end == std::string::npos) end = settings.size();
            text += "   " + settings.substr(start, end - start) + "\n";
            start = end + 1;
        }
    }
    const fs::path hostFolder = root / "hosts";
    fs::create_directories(hostFolder);
    ::chmod(hostFolder.c_str(), 0777);
    for (std::size_t i = 0; i < std::size(HostRows); ++i) {
        text += "\n[host" + std::to_string(i) + "]\n   path = " + hostFolder.string() + "\n";
        const std::string settings = HostRows[i].settings;
        for (std::size_t start = 0; start < settings.size();) {
            std::size_t end = settings.find(';', start);
            if (end == std::string::npos) end = settings.size();
            text += "   " + settings.substr(start, end - start) + "\n";
            start = end + 1;
        }
    }
    text += "\n[homes]\n   read only = no\n   valid users = %S\n   browseable = no\n";
    const std::string map = (folder_.Path() / "users.map").string();
    WriteBytes(map, UserMapText());
    const std::string global = "[global]\n";
    text.insert(global.size(), "   username map = " + map + "\n");
    WriteBytes(conf, text);
    for (const TestAccounts::Account& user : TestAccounts::Users)
        if (user.samba) {
            ASSERT_EQ(AddSambaUser(conf, U(user.name), folder_.Path() / "tmp"), "");
        }
    const std::string sharesec = samba::FindProgram("sharesec");
    for (std::size_t i = 0; i < count; ++i)
        if (*Rows[i].descriptor) {
            if (sharesec.empty()) GTEST_SKIP() << "sharesec is not installed";
            const RunResult set = RunTool({sharesec, "-s", conf, "row" + std::to_string(i), "--replace", Rows[i].descriptor});
            ASSERT_TRUE(set.Succeeded()) << set.out << set.err;
        }
    // The client reads a configuration of its own: the server's would send it to its private folders.
    const std::string client = (folder_.Path() / "client.conf").string();
    WriteBytes(client, "[global]\n   client min protocol = SMB2\n");
    const fs::path put = folder_.Path() / "tmp" / "put.txt";
    WriteBytes(put, "written by the access test\n");
    ::chmod(put.c_str(), 0644);
    if (!server_.Start(conf)) {
        ASSERT_FALSE(server_.NoAnswer()) << server_.Output();
        GTEST_SKIP() << "smbd did not start: " << server_.Output();
    }

    const std::string tmp = (folder_.Path() / "tmp").string();
    // The rows given, four at a time: each row is one vellicor-conf and one smbclient.
    auto compare = [&](const std::vector<std::size_t>& which, const std::string& phase) {
        struct Outcome {
            Result conf;
            ServerSays server;
        };
        std::vector<Outcome> outcomes(which.size());
        FourAtATime(which.size(), [&](std::size_t n) {
            const std::size_t i = which[n];
            const std::string share = "row" + std::to_string(i);
            std::vector<std::string> args{"access", conf, share, UserOf(Rows[i]), "--json"};
            if (Rows[i].wrongPassword) args.push_back("--wrong-password");
            outcomes[n].conf = Conf(args, tmp, 60);
            outcomes[n].server = AskServer(server_.Port(), client, share, Rows[i], put, FolderOf(root, i));
        });
        // The list of shares each user (and password) gets: one smbclient -L each.
        std::map<std::string, std::string> listings;
        std::vector<const Row*> listers;
        const auto keyOf = [](const Row& row) { return UserOf(row) + (row.wrongPassword ? " (a wrong password)" : ""); };
        for (const std::size_t i : which)
            if (listings.emplace(keyOf(Rows[i]), "").second) listers.push_back(&Rows[i]);
        std::vector<std::string> listed(listers.size());
        FourAtATime(listers.size(), [&](std::size_t n) { listed[n] = Listing(server_.Port(), client, *listers[n]); });
        for (std::size_t n = 0; n < listers.size(); ++n) listings[keyOf(*listers[n])] = listed[n];
        for (std::size_t n = 0; n < which.size(); ++n) {
            const Row& row = Rows[which[n]];
            const Outcome& got = outcomes[n];
            SCOPED_TRACE(phase + ", row" + std::to_string(which[n]) + ": " + row.what + "\nvellicor-conf: " + got.conf.out +
                         got.conf.err + "\nsmbclient: " + got.server.output);
            ASSERT_TRUE(got.conf.status == 0 || got.conf.status == 1);
            const auto answer = nlohmann::json::parse(got.conf.out, nullptr, false);
            ASSERT_FALSE(answer.is_discarded());
            EXPECT_EQ(answer["connect"].get<bool>(), got.server.connect);
            EXPECT_EQ(answer["read"].get<bool>(), got.server.list);
            EXPECT_EQ(answer["write"].get<bool>(), got.server.write);
            EXPECT_EQ(got.conf.status, got.server.connect ? 0 : 1);
            // Whether the share shows in the list this user (and password) gets.
            const std::string& listing = listings[keyOf(row)];
            EXPECT_EQ(answer["listed"].get<bool>(), listing.find("\trow" + std::to_string(which[n]) + " ") != std::string::npos)
                << listing;
        }
    };
    std::vector<std::size_t> all(count), guests;
    for (std::size_t i = 0; i < count; ++i) {
        all[i] = i;
        const std::string user = Rows[i].user;
        if (i == 0 || user == "guest" || user == "nosuch" || Rows[i].wrongPassword || std::string(Rows[i].settings).find("guest") != std::string::npos)
            guests.push_back(i);
    }
    compare(all, "map to guest = bad user");

    // [homes]: "homes" and a user's name reach a home share.
    std::vector<std::pair<Result, ServerSays>> homes(std::size(HomeRows));
    const auto homeShare = [](const HomeRow& home) { return std::string(home.share) == "homes" ? "homes" : U(home.share); };
    FourAtATime(homes.size(), [&](std::size_t n) {
        const Row row{"", "", HomeRows[n].user, "", 0, ""};
        homes[n] = {Conf({"access", conf, homeShare(HomeRows[n]), UserOf(row), "--json"}, tmp, 60),
                    AskServer(server_.Port(), client, homeShare(HomeRows[n]), row, put, folder_.Path() / "homes" / "dave",
                              "written" + std::to_string(n))};
    });
    for (std::size_t n = 0; n < homes.size(); ++n) {
        const HomeRow& home = HomeRows[n];
        const auto& [said, got] = homes[n];
        SCOPED_TRACE(std::string(home.user) + " connecting to " + homeShare(home) + "\nvellicor-conf: " + said.out + said.err +
                     "\nsmbclient: " + got.output);
        const auto answer = nlohmann::json::parse(said.out, nullptr, false);
        ASSERT_FALSE(answer.is_discarded());
        EXPECT_EQ(got.connect, home.connects);
        EXPECT_EQ(got.write, home.writes);
        EXPECT_EQ(answer["connect"].get<bool>(), got.connect);
        EXPECT_EQ(answer["write"].get<bool>(), got.write);
    }
    // Each host rule as the server applies it to a client that is not the loopback address.
    {
        Relay relay(server_.Port());
        ASSERT_NE(relay.Port(), 0);
        const Row plain{"", "", "alice", "", 0777, ""};
        // What is written is not looked at here: the rows share one folder.
        std::vector<std::pair<Result, ServerSays>> hosts(std::size(HostRows));
        FourAtATime(hosts.size(), [&](std::size_t i) {
            const std::string share = "host" + std::to_string(i);
            hosts[i] = {Conf({"access", conf, share, UserOf(plain), "--from", ClientAddress, "--json"}, tmp, 60),
                        AskServer(relay.Port(), client, share, plain, put, hostFolder)};
        });
        for (std::size_t i = 0; i < std::size(HostRows); ++i) {
            const auto& [said, got] = hosts[i];
            SCOPED_TRACE(std::string("from ") + ClientAddress + ": " + HostRows[i].settings + "\nvellicor-conf: " + said.out +
                         said.err + "\nsmbclient: " + got.output);
            const auto answer = nlohmann::json::parse(said.out, nullptr, false);
            ASSERT_FALSE(answer.is_discarded());
            EXPECT_EQ(got.connect, HostRows[i].connects);
            EXPECT_EQ(answer["connect"].get<bool>(), got.connect);
            EXPECT_EQ(said.status, got.connect ? 0 : 1);
        }
    }

    // The guest rows again, with unknown users refused: the same server reads the changed file.
    const std::string mapped = "map to guest = bad user", never = "map to guest = never";
    const std::size_t at = text.find(mapped);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, mapped.size(), never);
    WriteBytes(conf, text);
    ASSERT_TRUE(RunProgram({live_smbd::kSmbcontrol, "-s", conf, "smbd", "reload-config"}, std::chrono::seconds(15)).Succeeded());
    std::size_t probe = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (std::string(Rows[i].what) == "an unknown user mapped to the guest") probe = i;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (ServerSays says; (says = AskServer(server_.Port(), client, "row" + std::to_string(probe), Rows[probe], put,
                                            FolderOf(root, probe))).connect;) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "smbd did not take " << never << ": " << says.output;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    compare(guests, never);

    // Once more, a wrong password made a guest, and guests denied the list of shares.
    const std::string badPassword = "map to guest = bad password\n   restrict anonymous = 2";
    text.replace(text.find(never), never.size(), badPassword);
    WriteBytes(conf, text);
    ASSERT_TRUE(RunProgram({live_smbd::kSmbcontrol, "-s", conf, "smbd", "reload-config"}, std::chrono::seconds(15)).Succeeded());
    for (std::size_t i = 0; i < count; ++i)
        if (std::string(Rows[i].what) == "a wrong password, guests taken") probe = i;
    const auto reloaded = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (ServerSays says; !(says = AskServer(server_.Port(), client, "row" + std::to_string(probe), Rows[probe], put,
                                             FolderOf(root, probe))).connect;) {
        ASSERT_LT(std::chrono::steady_clock::now(), reloaded) << "smbd did not take " << badPassword << ": " << says.output;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    compare(guests, "map to guest = bad password, restrict anonymous = 2");
}

} // namespace
} // namespace vellicor::integration

namespace vellicor::integration {
namespace {

// Two runs at once (two build trees) each keep their accounts: a run removes only the accounts of
// runs whose process is gone.
TEST(AccessTestAccounts, ARunRemovesOnlyTheAccountsOfRunsThatAreGone) {
    if (::geteuid() != 0) GTEST_SKIP() << "making users needs root";
    if (Tool("useradd").empty() || Tool("userdel").empty()) GTEST_SKIP() << "useradd is not installed";
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);  // a process id no run has now
    const std::string live = "vt1xprobe", gone = "vt" + std::to_string(child) + "xprobe";  // 1: init never ends
    struct Removed {
        std::vector<std::string> names;
        ~Removed() {
            for (const std::string& name : names) RunTool({Tool("userdel"), name});
        }
    } const removed{{live, gone}};
    for (const std::string& name : {live, gone}) {
        RunTool({Tool("userdel"), name});  // what a run killed here left
        ASSERT_TRUE(RunTool({Tool("useradd"), "-M", "-s", "/usr/sbin/nologin", "-d", "/nonexistent", name}).Succeeded()) << name;
    }
    TestAccounts::RemoveLeftovers();
    EXPECT_NE(::getpwnam(live.c_str()), nullptr) << "the accounts of a run that is still going were removed";
    EXPECT_EQ(::getpwnam(gone.c_str()), nullptr) << "the accounts of a run that is gone were left";
}

// The command line of access without a server: usage errors, an unknown share, the text forms.
TEST(AccessCommandLine, UsageErrorsUnknownSharesAndTheTextForms) {
    TempFolder folder;
    const std::string conf = (folder.Path() / "smb.conf").string();
    testfiles::WriteBytes(conf, "[global]\n   hosts deny = 10.0.0.0/8\n[data]\n   path = /nonexistent-folder\n   guest ok = yes\n");
    const std::string tmp = folder.Path().string();
    struct Usage {
        std::vector<std::string> args;
        int status;
        const char* err;  // a part of the message
    } const usages[] = {
        {{"access", conf, "data"}, 2, "wrong number of arguments"},
        {{"access", conf, "data", "guest", "extra"}, 2, "wrong number of arguments"},
        {{"access", conf, "--matrix", "data"}, 2, "wrong number of arguments"},
        {{"access", conf, "data", "guest", "--from"}, 2, "--from needs"},
        {{"access", conf, "data", "guest", "--users", "a,b"}, 2, "--users goes with --matrix"},
        {{"access", conf, "--matrix", "--wrong-password"}, 2, "--wrong-password goes with one user"},
        {{"access", conf, "data", "guest", "--frm", "x"}, 2, "takes no option"},
        {{"access", "-", "data", "guest"}, 2, "cannot be standard input"},
        {{"access", conf, "nosuch", "guest"}, 1, "share \"nosuch\" does not exist"},
    };
    for (const Usage& u : usages) {
        const Result r = Conf(u.args, tmp);
        EXPECT_EQ(r.status, u.status) << u.args.back() << ": " << r.err;
        EXPECT_NE(r.err.find(u.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Refused by [global]'s deny list: one line for the step, with the line, then the sum.
    const Result refused = Conf({"access", conf, "data", "guest", "--from", "10.1.2.3"}, tmp);
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_EQ(refused.out, "refused: hosts: [global]: 10.1.2.3 is in the deny list (\"10.0.0.0/8\") (" + conf +
                               ":2)\nconnect: no, read: no, write: no\n");
    // A guest connects; the folder that does not exist refuses the connection.
    const Result missing = Conf({"access", conf, "data", "guest"}, tmp);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("refused: path: /nonexistent-folder does not exist (" + conf + ":4)\n"), std::string::npos)
        << missing.out;
    const Result matrix = Conf({"access", conf, "--matrix", "--users", "guest"}, tmp);
    EXPECT_EQ(matrix.status, 0) << matrix.err;
    EXPECT_EQ(matrix.out, "share\tguest\ndata\tnone\n");
}

} // namespace
} // namespace vellicor::integration
