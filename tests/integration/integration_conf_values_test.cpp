// Values given to vellicor-conf are trimmed as the profile engine trims what it reads, so what
// set writes is what get and Samba read back.
#include <gtest/gtest.h>

#include "integration_Process.h"

namespace vellicor::integration {
namespace {

TEST(ConfValues, SetTrimsEveryBlankTheServerTrims) {
    struct Case {
        const char* given;
        const char* readBack;
    } cases[] = {
        {"\fx\f", "x"},              // form feeds, which a trim of spaces and tabs alone would keep
        {"\v x \t", "x"},            // vertical tab, space and tab together
        {"a\fb", "a\fb"},            // inside the value a blank stays
        {" \f ", ""},                // nothing but blanks: empty
    };
    for (const auto& c : cases) {
        TempFolder files;
        const std::string file = files.Write("smb.conf", "[global]\n   workgroup = W\n[s]\n   path = /tmp\n");
        const std::string tmp = (files.Path() / "tmp").string();
        std::filesystem::create_directory(tmp);
        const Result set = Conf({"set", file, "s", std::string("comment=") + c.given, "--force"}, tmp);
        ASSERT_EQ(set.status, 0) << set.err;
        const Result get = Conf({"get", file, "s", "comment"}, tmp);
        EXPECT_EQ(get.out, std::string(c.readBack) + "\n") << "given '" << c.given << "'";
        // An empty comment is the same as none: the model writes no line for it.
        if (*c.readBack) {
            EXPECT_NE(ReadBytes(file).find(std::string("comment = ") + c.readBack + "\n"), std::string::npos)
                << "given '" << c.given << "'\n" << ReadBytes(file);
        }
    }
}

} // namespace
} // namespace vellicor::integration
