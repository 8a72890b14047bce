#include "i18n/pattern_translation.h"

#include "engine/text_layout.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

struct Row {
    const char *key;
    const char *translated;
};

PatternTranslation catalogue(const std::string &locale, std::initializer_list<Row> rows) {
    PatternTranslation t(locale,
                         [](std::string_view text, std::string_view loc) { return upper_case(text, loc); });
    for (const Row &r : rows)
        t.add(r.key, r.translated);
    return t;
}

// A German catalogue with a bit of everything the lookups have rules for.
PatternTranslation german() {
    return catalogue("de", {
                               {"Settings", "Einstellungen"},
                               {"Iron Sword", "Eisenschwert"},
                               {"Sword", "Schwert"},
                               {"The Bell Tower", "Der Glockenturm"},
                               {"Lv. %d", "Stufe %d"},
                               {"Lv.%d", "St.%d"},
                               {"%s of %s", "%s von %s"},
                               {"%s of Embers", "%s der Glut"},
                               {"%s gives %s", "%2$s bekommt %1$s"},
                               {"Deals %d%% damage", "Verursacht %d%% Schaden"},
                               {"%d%%", "NIE"},
                               {"%s · %s", "%s / %s"},
                               {"%s %s", "NIE"},
                               {"Gold", "Gold!"},
                               {"Victory.", "Sieg."},
                               {"Rest now.", "Ruh dich aus."},
                               {"Ember Blade", "Glutklinge"},
                               {"Grove", "Hain"},
                           });
}

TEST(PatternTranslation, LooksUpTextsByEveryRule) {
    struct Case {
        const char *text;
        const char *shown;
    };
    const Case cases[] = {
        {"", ""},
        {"Settings", "Einstellungen"},
        {"SETTINGS", "EINSTELLUNGEN"},                  // the capitals of an exact key
        {"Lv. %d", "Stufe %d"},                         // a format before the screen fills it
        {"Lv. 12", "Stufe 12"},                         // a filled plain number
        {"Lv.1.5K", "St.1.5K"},                         // a short-number text
        {"Lv.+10", "St.+10"},                           // signed
        {"Lv.2,500", "St.2,500"},                       // grouped
        {"Lv.3.2aa", "St.3.2aa"},                       // two letters after the number
        {"Lv.3.2abc", "Lv.3.2abc"},                     // three letters are no number
        {"50%", "50%"},                                 // "%d%%" is no template
        {"Deals 50% damage", "Verursacht 50% Schaden"}, // "%%" is one literal percent sign
        {"Sword of Embers", "Schwert der Glut"},        // the longer literal wins over "%s of %s"
        {"Sword of Ash", "Schwert von Ash"},            // a filled value translated in turn
        {"Gold gives Sword", "Schwert bekommt Gold!"},  // positional fill swaps the values
        {"Iron Sword · Grove", "Eisenschwert · Hain"},  // strict compound: every part known
        {"Iron Sword · Moss", "Eisenschwert / Moss"},   // a part unknown: the template first
        {"Bell Tower", "Der Glockenturm"},              // a part known as "The " and it
        {"Ember Blade III", "Glutklinge III"},          // a name and a Roman numeral
        {"Ember Blade XX", "Glutklinge XX"},
        {"Ember Blade XXI", "Ember Blade XXI"},        // past XX is no numeral
        {"Victory. Rest now.", "Sieg. Ruh dich aus."}, // two sentences
        {"Victory. Run away.", "Victory. Run away."},  // one sentence unknown: all stays
        {"  Settings ", "  Einstellungen "},           // outer whitespace kept
        {"Nothing here", "Nothing here"},
    };
    PatternTranslation t = german();
    for (const Case &c : cases)
        EXPECT_EQ(t.message(c.text), c.shown) << c.text;
}

TEST(PatternTranslation, LenientCompoundTranslatesWhatItKnows) {
    // No " · " template here, so the unknown part stays English and the rest is translated.
    PatternTranslation t = catalogue("fr", {{"Iron Sword", "Épée de fer"}, {"Grove", "Bosquet"}});
    EXPECT_EQ(t.message("Iron Sword · Mossy Hollow · Grove"), "Épée de fer · Mossy Hollow · Bosquet");
    EXPECT_EQ(t.message("Mossy Hollow · Deep Rift"), "Mossy Hollow · Deep Rift");
}

TEST(PatternTranslation, RejectsKeysOfLittleMoreThanPlaceholders) {
    struct Case {
        const char *key;
        bool is_template;
    };
    const Case cases[] = {
        {"Lv. %d", true}, {"%d%%", false},   {"%s · %s", true}, {"%s %s", false},
        {"%d/%d", true},  {"%s", false},     {"100%", false},   {"%1$s", false},
        {"(%d)", true},   {"%+.1f%%", true}, {"%d — %d", true}, {"x%d", true},
    };
    for (const Case &c : cases) {
        std::vector<PatternTranslation::Token> tokens;
        EXPECT_EQ(compile_template(c.key, tokens), c.is_template) << c.key;
    }
}

TEST(PatternTranslation, LiteralLengthLeavesOutPlaceholders) {
    EXPECT_EQ(template_literal_length("Lv. %d"), 4u);
    EXPECT_EQ(template_literal_length("%2$s gives %1$s"), 7u);
    EXPECT_EQ(template_literal_length("Deals %+.1f%% · %s"), 10u);
    EXPECT_EQ(template_literal_length("Stufe für %d"), 10u); // characters, not bytes
}

// The templates as the lazy regular expressions they stand for, built by hand for this table.
TEST(PatternTranslation, MatcherAgreesWithTheLazyExpressions) {
    const std::string number = R"(([+-]?\d[\d.,]*[A-Za-z]{0,2}))";
    const std::string text = R"((.+?))";
    struct Case {
        const char *key;
        std::string expression;
    };
    const Case templates[] = {
        {"Lv. %d", "Lv\\. " + number},
        {"%s of %s", text + " of " + text},
        {"%d/%d %s", number + "/" + number + " " + text},
        {"%s:%d", text + ":" + number},
        {"%dx%d", number + "x" + number},
        {"(%s) %s", "\\(" + text + "\\) " + text},
    };
    const char *texts[] = {"Lv. 12",    "Lv. 1.5K",  "Lv. 12abc", "Sword of Ash of Bone",
                           "of of of",  "3/4 left",  "3/4 ",      "12/1,5a b",
                           "Ab12",      "Ab1.2.3xy", "3x4x5",     "3x",
                           "(a) (b) c", "() x",      "a\nb of c", "Lv. -3",
                           "Lv. +",     "Lv.12",     "x1",        "1aa2bb",
                           "Ab:12",     "a:b:1.5K",  "a:"};
    for (const Case &c : templates) {
        std::vector<PatternTranslation::Token> tokens;
        ASSERT_TRUE(compile_template(c.key, tokens)) << c.key;
        std::regex re(c.expression);
        for (const char *s : texts) {
            std::smatch m;
            std::string subject(s);
            bool expected = std::regex_match(subject, m, re);
            std::vector<std::string> values;
            ASSERT_EQ(match_template(tokens, s, values), expected) << c.key << " on " << s;
            if (!expected)
                continue;
            ASSERT_EQ(values.size() + 1, m.size()) << c.key;
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_EQ(values[i], m[i + 1].str()) << c.key << " on " << s << " value " << i;
        }
    }
}

TEST(PatternTranslation, TieAndRowOrderRules) {
    // Equal literal length: a template under the text's first character goes before a loose one.
    PatternTranslation t = catalogue("de", {{"%s Hunt", "Jagd: %s"}, {"Wolf %s", "Wolfsjagd (%s)"}});
    EXPECT_EQ(t.message("Wolf Hunt"), "Wolfsjagd (Hunt)");
    EXPECT_EQ(t.message("Boar Hunt"), "Jagd: Boar");
    // A key given twice: the later exact translation wins, the earlier template keeps priority,
    // the template key itself shows the later translation, the capitals keep the first.
    PatternTranslation twice = catalogue(
        "de", {{"Gate", "Tor"}, {"Gate", "Pforte"}, {"Floor %d", "Etage %d"}, {"Floor %d", "Stock %d"}});
    EXPECT_EQ(twice.message("Gate"), "Pforte");
    EXPECT_EQ(twice.message("GATE"), "TOR");
    EXPECT_EQ(twice.message("Floor 3"), "Etage 3");
    EXPECT_EQ(twice.message("Floor %d"), "Stock %d");
}

TEST(PatternTranslation, UpperCasesForTheLanguage) {
    PatternTranslation tr = catalogue("tr", {{"Mining Site", "Maden sitesi"}});
    EXPECT_EQ(tr.message("MINING SITE"), "MADEN SİTESİ");
    PatternTranslation de = catalogue("de", {{"Mining Site", "Mine"}});
    EXPECT_EQ(de.message("MINING SITE"), "MINE");
}

TEST(PatternTranslation, ResolvesKoreanParticlesBySound) {
    struct Case {
        const char *text;
        const char *shown;
    };
    const Case cases[] = {
        {"나무을(를) 얻었다", "나무를 얻었다"}, // no final consonant
        {"칼을(를) 얻었다", "칼을 얻었다"},     // ends in ㄹ: a consonant
        {"칼(으)로 베었다", "칼로 베었다"},     // but "(으)로" takes 로 after ㄹ
        {"책(으)로", "책으로"},
        {"3이(가) 남았다", "3이 남았다"}, // 삼 ends in a consonant
        {"2이(가) 남았다", "2가 남았다"}, // 이 does not
        {"0은(는)", "0은"},
        {"50%이(가)", "50%가"},         // after a percent sign: the vowel forms
        {"Sword을(를)", "Sword을(를)"}, // after a Latin letter: as written
        {"검과(와) 방패와(과)", "검과 방패와"},
        {"괄호 없음", "괄호 없음"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PatternTranslation::ko_particles(c.text), c.shown) << c.text;
    // Digits by their Korean reading, 0 to 9.
    const char *after_digit[] = {"0이", "1이", "2가", "3이", "4가", "5가", "6이", "7이", "8이", "9가"};
    for (int d = 0; d < 10; ++d)
        EXPECT_EQ(PatternTranslation::ko_particles(std::to_string(d) + "이(가)"), after_digit[d]) << d;
}

TEST(PatternTranslation, KoreanCataloguesResolveParticlesAfterFilledWords) {
    PatternTranslation ko =
        catalogue("ko", {{"Got %s", "%s을(를) 얻었다"}, {"Sword", "검"}, {"Tree", "나무"}});
    EXPECT_EQ(ko.message("Got Sword"), "검을 얻었다");
    EXPECT_EQ(ko.message("Got Tree"), "나무를 얻었다");
}

TEST(PatternTranslation, HostileTranslationsPrintAsText) {
    PatternTranslation t = catalogue("de", {{"Found %s", "%n %s %s %99$s %"}, {"Score: %d", "%5$d%x%"}});
    EXPECT_EQ(t.message("Found gold"), "%n gold %s %99$s %");
    EXPECT_EQ(t.message("Score: 7"), "%5$d%x%");
}

TEST(PatternTranslation, EmptiesTheCacheWholeWhenFull) {
    PatternTranslation t = catalogue("de", {{"Settings", "Einstellungen"}, {"Lv. %d", "Stufe %d"}});
    // Misses are cached too: a text no rule changes is remembered as itself.
    for (size_t i = 0; i <= PatternTranslation::CACHE_LIMIT; ++i)
        EXPECT_EQ(t.message("Text " + std::to_string(i)), "Text " + std::to_string(i));
    EXPECT_EQ(t.cache_size(), PatternTranslation::CACHE_LIMIT + 1);
    // Exact keys and template keys never enter it.
    t.message("Settings");
    t.message("Lv. %d");
    EXPECT_EQ(t.cache_size(), PatternTranslation::CACHE_LIMIT + 1);
    EXPECT_EQ(t.message("Somewhere new"), "Somewhere new");
    EXPECT_EQ(t.cache_size(), 1u);
}

} // namespace
