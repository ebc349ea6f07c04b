// The catalogue's lookups: a name in any spelling Samba accepts, and each parameter's group of names,
// checked on Samba 4.17's whole catalogue (as its testparm printed it) against the definitions
// themselves, and on small catalogues for the odd cases.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "ParameterCatalogue.h"
#include "ProfileDocument.h"
#include "model_SambaCatalogue.h"

namespace vellicor {
namespace {

using test::Samba417;

std::string Capitals(const std::string& name) {
    std::string upper;
    for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// The name with a blank or a tab after each letter, and blanks around it.
std::string Spread(const std::string& name) {
    std::string spread = " ";
    for (std::size_t i = 0; i < name.size(); ++i) spread += std::string(1, name[i]) + (i % 2 ? "\t" : " ");
    return spread;
}

TEST(ParameterCatalogueTest, FindsEveryNameInAnySpellingSambaAccepts) {
    const ParameterCatalogue& catalogue = Samba417();
    ASSERT_GT(catalogue.All().size(), 400u);
    for (const SambaParameter& parameter : catalogue.All()) {
        SCOPED_TRACE(parameter.Name);
        for (const std::string& spelling : {parameter.Name, Capitals(parameter.Name), Spread(parameter.Name),
                                            NormalKey(parameter.Name), parameter.Name + "\r"}) {
            const SambaParameter* found = catalogue.Find(spelling);
            ASSERT_NE(found, nullptr) << "as \"" << spelling << "\"";
            EXPECT_EQ(NormalKey(found->Name), NormalKey(parameter.Name)) << "as \"" << spelling << "\"";
        }
        // A name one letter longer or shorter is another parameter's, if any ("printer" and "printers").
        for (const std::string& other : {parameter.Name + "x", parameter.Name.substr(0, parameter.Name.size() - 1)})
            if (const SambaParameter* found = catalogue.Find(other)) {
                EXPECT_EQ(NormalKey(found->Name), NormalKey(other));
            }
        EXPECT_EQ(catalogue.Find(parameter.Name + "\n"), nullptr);
    }
    EXPECT_EQ(catalogue.Find(""), nullptr);
    EXPECT_EQ(catalogue.Find(" \t "), nullptr);
}

TEST(ParameterCatalogueTest, AGroupIsThePrimaryThenEverySynonymOfItInCatalogueOrder) {
    const ParameterCatalogue& catalogue = Samba417();
    std::size_t synonyms = 0;
    for (const SambaParameter& parameter : catalogue.All()) {
        SCOPED_TRACE(parameter.Name);
        const SambaParameter& primary = catalogue.PrimaryOf(parameter);
        std::vector<const SambaParameter*> expected{&primary};
        for (const SambaParameter& other : catalogue.All())
            if (other.Synonym && &other != &primary && NormalKey(other.SynonymOf) == NormalKey(primary.Name))
                expected.push_back(&other);
        EXPECT_EQ(catalogue.GroupOf(parameter), expected);
        if (parameter.Synonym) {
            ++synonyms;
            EXPECT_FALSE(primary.Synonym);
            EXPECT_NE(&primary, &parameter);
        }
    }
    EXPECT_GT(synonyms, 20u);
}

SambaParameter Named(std::string name, std::string synonymOf = {}) {
    SambaParameter parameter;
    parameter.Name = std::move(name);
    parameter.Synonym = !synonymOf.empty();
    parameter.SynonymOf = std::move(synonymOf);
    return parameter;
}

std::vector<std::string> NamesOf(const std::vector<const SambaParameter*>& group) {
    std::vector<std::string> names;
    for (const SambaParameter* parameter : group) names.push_back(parameter->Name);
    return names;
}

TEST(ParameterCatalogueTest, GroupsOfSynonymsListedBeforeTheirPrimaryOrWithoutOne) {
    const ParameterCatalogue catalogue("test", {Named("writable", "read only"), Named("read only"),
                                                Named("writeable", "Read  Only"), Named("browsable", "browseable"),
                                                Named("path")});
    const std::vector<std::string> readOnly{"read only", "writable", "writeable"};
    EXPECT_EQ(NamesOf(catalogue.GroupOf(*catalogue.Find("read only"))), readOnly);
    EXPECT_EQ(NamesOf(catalogue.GroupOf(*catalogue.Find("WRITEABLE"))), readOnly);
    EXPECT_EQ(&catalogue.PrimaryOf(*catalogue.Find("writable")), catalogue.Find("read only"));
    // A synonym of a name the catalogue lacks stands for itself.
    const SambaParameter& browsable = *catalogue.Find("browsable");
    EXPECT_EQ(&catalogue.PrimaryOf(browsable), &browsable);
    EXPECT_EQ(NamesOf(catalogue.GroupOf(browsable)), std::vector<std::string>{"browsable"});
    EXPECT_EQ(NamesOf(catalogue.GroupOf(*catalogue.Find("path"))), std::vector<std::string>{"path"});
    // A copy finds its own parameters, not those of the catalogue it was copied from.
    const ParameterCatalogue copy = catalogue;
    EXPECT_EQ(copy.Find("read only"), &copy.All()[1]);
    EXPECT_EQ(copy.GroupOf(*copy.Find("read only"))[1], &copy.All()[0]);
    EXPECT_EQ(ParameterCatalogue().Find("read only"), nullptr);
}

} // namespace
} // namespace vellicor
