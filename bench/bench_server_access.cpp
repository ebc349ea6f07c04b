// Who can use what: every share of a file of 100 by 1,000 users, on a machine that answers from
// memory (the users, their groups, the folders), so that what is measured is the reading of the
// file and the rules. It should stay well under a second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AccessMatrix.h"
#include "TestparmOutput.h"

namespace {

using namespace vellicor;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Samba 4.17's catalogue as its testparm printed it.
const ParameterCatalogue& Catalogue() {
    static const ParameterCatalogue catalogue =
        MakeCatalogue("4.17", ReadAll(std::string(VELLICOR_TEST_DATA) + "/testparm-4.17-show-all-parameters.txt"),
                      ReadAll(std::string(VELLICOR_TEST_DATA) + "/testparm-4.17-defaults.txt"));
    return catalogue;
}

// user0 ... user999, in groups g0 ... g9 by the last digit; every folder may be read by all and
// written by the group the share is named for.
class MemoryMachine : public AccessSystem {
public:
    std::optional<SystemUser> User(const std::string& name) override {
        if (name == "nobody") return SystemUser{"nobody", 65534, 65534, ""};
        if (name.rfind("user", 0) != 0) return std::nullopt;
        const unsigned n = static_cast<unsigned>(std::stoul(name.substr(4)));
        return SystemUser{name, 10000 + n, 10000 + n, ""};
    }
    std::vector<std::string> GroupNamesOf(const SystemUser& user) override {
        return {user.Name, "g" + std::to_string(user.Uid % 10)};
    }
    std::vector<unsigned> GroupIdsOf(const SystemUser& user) override { return {user.Gid, 20000 + user.Uid % 10}; }
    std::optional<unsigned> GroupId(const std::string& name) override {
        if (name.size() == 2 && name[0] == 'g') return 20000 + static_cast<unsigned>(name[1] - '0');
        return std::nullopt;
    }
    std::string GroupName(unsigned gid) override { return gid >= 20000 && gid < 20010 ? "g" + std::to_string(gid - 20000) : std::to_string(gid); }
    std::optional<std::set<std::string>> SambaUsers() override { return samba_; }
    Tri HasSambaUser(const std::string& name) override { return samba_.count(name) ? Tri::Yes : Tri::No; }
    FolderAnswer Folder(const std::string& path, const AccessIdentity& who) override {
        FolderAnswer answer;
        answer.Exists = answer.IsFolder = answer.Traverse = answer.Read = true;
        answer.Write = path.back() - '0' == static_cast<int>(who.Uid % 10);
        answer.Mode = 0775;
        return answer;
    }

    std::set<std::string> samba_;
};

std::string Generated(int shares) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vellicor-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    static const std::string folder = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    const std::string file = folder + "/smb.conf";
    std::ofstream out(file, std::ios::binary);
    out << "[global]\n   map to guest = bad user\n   hosts deny = 10.0.0.0/8\n";
    for (int i = 0; i < shares; ++i) {
        out << "[share" << i << "]\n   path = /srv/share" << i % 10 << "\n   read only = no\n";
        if (i % 3 == 0) out << "   valid users = @g" << i % 10 << " user1 user2\n";
        if (i % 4 == 0) out << "   write list = @g" << (i + 1) % 10 << "\n   read only = yes\n";
        if (i % 5 == 0) out << "   invalid users = user7\n   guest ok = yes\n";
    }
    return file;
}

void MatrixOfSharesByUsers(benchmark::State& state) {
    const int shares = static_cast<int>(state.range(0)), users = static_cast<int>(state.range(1));
    const std::string file = Generated(shares);
    std::vector<std::string> names;
    MemoryMachine machine;
    for (int i = 0; i < users; ++i) {
        names.push_back("user" + std::to_string(i));
        machine.samba_.insert(names.back());
    }
    for (auto _ : state) {
        const AccessReader reader(file, Catalogue());
        const std::vector<AccessMatrixRow> rows = AccessMatrix(reader, names, {"192.168.1.20", ""}, machine);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(MatrixOfSharesByUsers)->Args({100, 1000})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
