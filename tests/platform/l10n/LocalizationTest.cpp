/*
 * Checks the CSV reader, the letter-case modifications, the language source with its manager, and
 * the Localize object that writes translated text. The fixture imports one small English and
 * Russian table and hands it to a manager; tests then translate through T() and go on changing
 * that same source or manager. Steps inside a test therefore build on the ones before them, while
 * gtest gives each test a new fixture.
 */
#include "platform/l10n/Localization.h"

#include <gtest/gtest.h>

#include "platform/l10n/Csv.h"

namespace {

using namespace l10n;

TEST(Csv, QuotesCommasAndLineBreaksInsideFields) {
    // The input starts with a UTF-8 byte order mark, which must not end up in "Key", and mixes
    // \r\n with \n. The blank line gives no row, hence five rows, and the last line counts
    // although no line break ends it.
    const auto rows = ParseCsv("\xEF\xBB\xBFKey,English\r\nA,\"Hello, \"\"friend\"\"\"\n\nB,\"two\nlines\"\nC,\n,x", ',');
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 5u);
    EXPECT_EQ((*rows)[0], (CsvRow{"Key", "English"}));
    EXPECT_EQ((*rows)[1], (CsvRow{"A", "Hello, \"friend\""}));
    EXPECT_EQ((*rows)[2], (CsvRow{"B", "two\nlines"}));
    EXPECT_EQ((*rows)[3], (CsvRow{"C", ""}));
    EXPECT_EQ((*rows)[4], (CsvRow{"", "x"}));
    EXPECT_EQ(ParseCsv("a;\"b;c\"", ';')->front(), (CsvRow{"a", "b;c"}));

    std::string error;
    EXPECT_FALSE(ParseCsv("Key,English\nA,\"open", ',', &error).has_value());
    EXPECT_NE(error.find("line 2"), std::string::npos);
    // Text after a closing quote is an error too; it is not joined to the field.
    EXPECT_FALSE(ParseCsv("A,\"x\"y", ',').has_value());
}

TEST(TextCase, FiveModificationsOnLatinAndCyrillic) {
    const struct {
        const char* text;
        TermModification mod;
        const char* expected;
    } cases[] = {
        {"hello wORLD", TermModification::DontModify, "hello wORLD"},
        {"hello wORLD", TermModification::ToUpper, "HELLO WORLD"},
        {"Привет Мир ёж", TermModification::ToUpper, "ПРИВЕТ МИР ЁЖ"},
        {"ÉCOLE Straße", TermModification::ToLower, "école straße"},
        {"«привет» мир", TermModification::ToUpperFirst, "«Привет» мир"},
        {"hello wORLD", TermModification::ToUpperFirst, "Hello wORLD"},
        {"hello wORLD o'neil 2nd", TermModification::ToTitle, "Hello World O'neil 2nd"},
        {"добрый ДЕНЬ", TermModification::ToTitle, "Добрый День"},
        {"Mixed", static_cast<TermModification>(7), "Mixed"},
    };
    // ToUpperFirst skips the opening quote mark and leaves later letters alone, while ToTitle also
    // lowers the rest of a word. An apostrophe or a digit does not start a new word: "o'neil"
    // gives "O'neil" and "2nd" stays. The cast value 7 leaves the text as it was.
    for (const auto& c : cases) EXPECT_EQ(ApplyModification(c.text, c.mod), c.expected) << c.text;
    // The literals are split because b and B are hex digits and would otherwise be read as part of
    // the escape before them.
    EXPECT_EQ(ToUpper("a\xFF" "b"), "A\xEF\xBF\xBD" "B");  // invalid byte replaced, no crash
}

class LocalizationTest : public testing::Test {
protected:
    void SetUp() override {
        source = std::make_shared<LanguageSource>();
        const auto err = source->ImportCSV("", R"(Key,Type,Desc,English [en],Russian [ru]
GREETING,Text,,"Hello, {[0]}!","Привет, {[0]}!"
PLURAL_DAYS,Text,,[p:one]{[0]} day[p:other]{[0]} days,[p:one]{[0]} день[p:few]{[0]} дня[p:many]{[0]} дней
ONLY_EN,Text,,English only,
TWO,Text,,{[0]} of {[1]} {[2]},
)",
                                           ImportMode::Replace);
        // An import returns an error text, or nothing on success. gtest evaluates the streamed
        // *err only when the check fails, so it is never read while empty.
        ASSERT_FALSE(err.has_value()) << *err;
        // The source stays shared with the fixture, so later imports into it show up in
        // translations without adding it again.
        manager.AddSource(source);
    }

    std::string T(std::string_view term, const LocalizationParams* p = nullptr,
                  TermModification m = TermModification::DontModify,
                  std::optional<std::string_view> lang = std::nullopt) {
        // The marker keeps a missing term apart from one whose text is empty.
        return manager.Translate(term, p, m, lang).value_or("<none>");
    }

    std::shared_ptr<LanguageSource> source;
    LocalizationManager manager;
};

TEST_F(LocalizationTest, ParametersCurrentAndNamedLanguage) {
    ASSERT_EQ(source->Languages().size(), 2u);  // Type and Desc are not languages
    EXPECT_EQ(manager.CurrentLanguage(), "English");
    LocalizationParams p;
    p.SetParameterValue("0", "Ann");
    EXPECT_EQ(T("GREETING", &p), "Hello, Ann!");
    // The modification runs after the parameters are filled in, so "Ann" is upper-cased along with
    // the text around it.
    EXPECT_EQ(T("GREETING", &p, TermModification::ToUpper, "Russian"), "ПРИВЕТ, ANN!");
    EXPECT_EQ(T("GREETING", &p, TermModification::DontModify, "ru"), "Привет, Ann!");
    EXPECT_EQ(manager.CurrentLanguage(), "English");  // a named language does not stick
    EXPECT_EQ(T("GREETING"), "Hello, {[0]}!");         // no parameters: placeholder kept
    EXPECT_EQ(T("MISSING"), "<none>");

    // A value holding a placeholder is not expanded again; unset parameters stay as written.
    p.SetParameterValue("0", "{[1]}");
    p.SetParameterValue("1", "x");
    EXPECT_EQ(T("TWO", &p), "{[1]} of x {[2]}");

    EXPECT_FALSE(manager.SetCurrentLanguage("Klingon"));
    EXPECT_TRUE(manager.SetCurrentLanguage("ru"));
    EXPECT_EQ(manager.CurrentLanguage(), "Russian");
    EXPECT_EQ(T("ONLY_EN"), "English only");  // empty cell falls back to a language with text
}

TEST_F(LocalizationTest, PluralFormsFollowTheLanguageRule) {
    const struct {
        const char* lang;
        const char* count;
        const char* expected;
    } cases[] = {
        {"en", "1", "1 day"},    {"en", "0", "0 days"},   {"en", "21", "21 days"},
        {"ru", "1", "1 день"},   {"ru", "21", "21 день"}, {"ru", "3", "3 дня"},
        {"ru", "12", "12 дней"}, {"ru", "5", "5 дней"},   {"ru", "111", "111 дней"},
        {"en", "many", "many days"},  // not a number: the other form
    };
    // Russian 21 takes the form for one and 3 the form for few, but 12 and 111 take many although
    // they end in 2 and 1. English 21 is plain plural.
    for (const auto& c : cases) {
        LocalizationParams p;
        p.SetParameterValue("0", c.count);
        EXPECT_EQ(T("PLURAL_DAYS", &p, TermModification::DontModify, c.lang), c.expected) << c.lang << c.count;
    }
}

TEST_F(LocalizationTest, ImportReplacesOrMergesAndFailsWithoutChanges) {
    // Replace overwrites the cells it names and adds the new language and term; terms absent from
    // the CSV stay.
    EXPECT_FALSE(source->ImportCSV("", "Key,English [en],German [de]\nONLY_EN,Replaced,Nur\nNEW,New,Neu\n",
                                   ImportMode::Replace));
    EXPECT_EQ(T("ONLY_EN"), "Replaced");
    EXPECT_EQ(T("NEW", nullptr, TermModification::DontModify, "German"), "Neu");
    EXPECT_EQ(T("GREETING", nullptr, TermModification::DontModify, "ru"), "Привет, {[0]}!");  // untouched

    // Merge only fills gaps: NEW keeps its text and MERGED is added.
    EXPECT_FALSE(source->ImportCSV("", "Key,English\nNEW,Other\nMERGED,Merged\n", ImportMode::Merge));
    EXPECT_EQ(T("NEW"), "New");
    EXPECT_EQ(T("MERGED"), "Merged");

    EXPECT_FALSE(source->ImportCSV("ui", "Key,English\nOK,Okay\n", ImportMode::Replace));
    EXPECT_EQ(T("ui/OK"), "Okay");

    const auto keysBefore = source->TermKeys();
    // The header with Klingon is well formed and the failure comes later, in the row, yet neither
    // the language nor the text may stay behind. The next import fails with Term in place of Key
    // as its first column.
    EXPECT_TRUE(source->ImportCSV("", "Key,English,Klingon\nNEW,\"broken\n", ImportMode::Replace).has_value());
    EXPECT_TRUE(source->ImportCSV("", "Term,English\nX,y\n", ImportMode::Replace).has_value());
    EXPECT_EQ(source->TermKeys(), keysBefore);
    EXPECT_EQ(source->LanguageIndex("Klingon"), -1);
    EXPECT_EQ(T("NEW"), "New");
}

TEST_F(LocalizationTest, LocalizeObjectsFollowTermAndLanguageChanges) {
    Localize label(manager);
    label.Params().SetParameterValue("0", "5");
    label.SetTermModification(TermModification::ToUpperFirst);
    label.SetTerm("PLURAL_DAYS");
    EXPECT_EQ(label.Text(), "5 Days");  // first letter, past the digit
    {
        // The manager must forget this object when it is destroyed, or LocalizeAll below would
        // reach a dead one.
        Localize gone(manager);  // destroyed before the re-localisation below
        gone.SetTerm("GREETING");
    }
    manager.SetCurrentLanguage("Russian");
    manager.LocalizeAll();
    EXPECT_EQ(label.Text(), "5 Дней");
    // Clears the old text first, so that the last check cannot be met or spoiled by what the
    // previous term wrote.
    label.SetText(std::nullopt);
    label.SetTerm("MISSING");
    EXPECT_FALSE(label.Text().has_value());
}

}  // namespace
