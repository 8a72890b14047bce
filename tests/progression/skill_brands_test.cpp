#include "progression/skill_brands.h"

#include "support/content_fixture.h"

#include <gtest/gtest.h>

namespace {

struct ReadBrands {
    skill_brands::Brands brands;
    std::vector<std::string> errors;
};

// `doc` null leaves the file out; a string is written as raw text.
ReadBrands read_brands(const Value &doc) {
    fixture::Root root;
    root.files[std::string(skill_brands::PATH)] = doc;
    root.write();
    ReadBrands out;
    const auto loaded = skill_brands::load(root.pack(), out.errors);
    out.brands = *static_cast<const skill_brands::Brands *>(loaded.get());
    return out;
}

} // namespace

TEST(SkillBrandPictures, EachBrandsPictureIsReadOnceAndABadOneIsNamed) {
    using Icons = std::map<std::string, std::string, std::less<>>;
    struct Row {
        const char *name;
        Value doc;
        Icons icons;
        std::vector<std::string> errors;
    };
    const std::string at = std::string(skill_brands::PATH) + ": ";
    const Row rows[] = {
        {"no document: no pictures", nullptr, {}, {}},
        {"a row without a picture has none",
         Dict{{"brands", Dict{{"bleed", Dict{{"icon", "assets/ui/brands/bleed.png"}}}, {"thorns", Dict{}}}}},
         {{"bleed", "assets/ui/brands/bleed.png"}},
         {}},
        {"not JSON", "{brands", {}, {at + "file: not a JSON record"}},
        {"brands not a record", Dict{{"brands", List{}}}, {}, {at + "brands: not a record"}},
        {"a row not a record", Dict{{"brands", Dict{{"bleed", 3}}}}, {}, {at + "brands.bleed: not a record"}},
        {"a picture that is no text",
         Dict{{"brands", Dict{{"bleed", Dict{{"icon", 4}}}}}},
         {},
         {at + "brands.bleed.icon: not a packaged path"}},
        {"a picture outside the packaged root",
         Dict{{"brands", Dict{{"bleed", Dict{{"icon", "../bleed.png"}}}}}},
         {},
         {at + "brands.bleed.icon: not a packaged path"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const ReadBrands read = read_brands(row.doc);
        EXPECT_EQ(read.brands.icons, row.icons);
        EXPECT_EQ(read.errors, row.errors);
    }
}
