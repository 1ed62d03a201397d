// The encodings of outside text in request lines, and the readers of reply text and of the
// partner's sign-in page: pure functions, checked by tables.
#include <gtest/gtest.h>

#include <string>

#include "velquin/http/pano_share.h"
#include "velquin/http/plazo_login_dlg.h"
#include "velquin/http/upload_protocol.h"
#include "velquin/http/url_encoding.h"

namespace {

// Checks text functions by comparing their results with fixed rows, without any connection. Most
// suites follow one pattern: a struct describes a row, an array holds the rows, and a
// parameterized test runs once for each of them. The row's name becomes part of the test's name,
// so a failure points to its row. Functions with output arguments are mostly given a stale value
// first, to show that a refusal clears it. The reply helpers that return their result directly are
// checked in plain tests.
struct EncodeCase {
  const char* name;
  std::string in;
  std::string url;    // UrlEncode
  std::string query;  // QueryValueEncode
};

// The two encoders differ in what they leave alone. UrlEncode keeps the characters that structure
// an address, so "a b&c=d" only loses its blank. QueryValueEncode also escapes "&" and "=", since
// they would otherwise end the value or start another. Both work byte by byte with two upper-case
// hex digits, so a two-byte letter gives two escapes and 0x0A gives "%0A".
const EncodeCase kEncodings[] = {
    {"BlankAndQuerySyntax", "a b&c=d", "a%20b&c=d", "a%20b%26c%3Dd"},
    {"AccentedLetter", "\xC3\xA1", "%C3%A1", "%C3%A1"},
    {"Percent", "%", "%25", "%25"},
    {"EncodeUriSetKept", "-_.!~*'();/?:@&=+$,#", "-_.!~*'();/?:@&=+$,#",
     "-_.%21~%2A%27%28%29%3B%2F%3F%3A%40%26%3D%2B%24%2C%23"},
    {"LettersAndDigits", "AZaz09", "AZaz09", "AZaz09"},
    {"ControlAndQuote", "\t\"<>\\", "%09%22%3C%3E%5C", "%09%22%3C%3E%5C"},
    {"LowByteHexIsUpperCase", "\xFF\x0A", "%FF%0A", "%FF%0A"},
};

class Encodings : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Encodings, UrlAndQueryValue) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(velquin::UrlEncode(c.in), c.url);
  EXPECT_EQ(velquin::QueryValueEncode(c.in), c.query);
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique,
// which binds the name field of each row.
INSTANTIATE_TEST_SUITE_P(All, Encodings, ::testing::ValuesIn(kEncodings),
                         [](const auto& i) { return std::string(i.param.name); });

struct SegmentCase {
  const char* name;
  std::string in;
  bool ok;
  // Empty in the refused rows, because a refusal has to clear the output.
  std::string segment;
};

// A segment must stay one segment: "/", "?" and "#" are escaped, and so is "%", which turns "%41"
// into "%2541" and keeps a server from reading it as "A". Control characters are refused and not
// escaped. The NUL row passes its length 3, as a string built from the bare literal would end
// after "a".
const SegmentCase kSegments[] = {
    {"OrdinaryIdUnchanged", "u12345", true, "u12345"},
    {"Base64KeyKeepsItsSubDelims", "Ab+c=", true, "Ab+c="},
    {"SlashCannotChangeTheResource", "a/b", true, "a%2Fb"},
    {"BlankAndQuery", "a b?c#d", true, "a%20b%3Fc%23d"},
    {"PercentIsEscaped", "%41", true, "%2541"},
    {"NonAscii", "\xC3\xA9", true, "%C3%A9"},
    {"LineBreakRefused", "k\r\nHost: x", false, ""},
    {"NulRefused", std::string("a\0b", 3), false, ""},
    {"DeleteRefused", "a\x7f", false, ""},
};

class Segments : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(Segments, PathSegment) {
  const SegmentCase& c = GetParam();
  // A function that returned false without touching its output would leave "stale" here and fail
  // the next check.
  std::string segment = "stale";
  EXPECT_EQ(velquin::PathSegmentEncode(c.in, segment), c.ok);
  EXPECT_EQ(segment, c.segment);
}

INSTANTIATE_TEST_SUITE_P(All, Segments, ::testing::ValuesIn(kSegments),
                         [](const auto& i) { return std::string(i.param.name); });

struct FieldCase {
  const char* name;
  const char* text;
  const char* key;
  bool found;
  const char* value;
};

// The reader scans text and does not parse JSON. The quoted key must be followed directly by its
// colon, escapes stay as written, and a value that is never closed runs to the end. For an object
// it pairs the braces and drops the outer two: in the nested row the "}" after "b":1 closes only
// the inner object, so the value goes on to "c":2.
const FieldCase kFields[] = {
    {"NumberBeforeComma", R"({"resultCode":12288,"resultMessage":"done"})", "resultCode", true,
     "12288"},
    {"QuotedText", R"({"resultCode":12288,"resultMessage":"done"})", "resultMessage", true, "done"},
    {"EscapedQuoteKept", R"({"m":"say \"hi\" now","n":1})", "m", true, R"(say \"hi\" now)"},
    {"EscapedSlashKept", R"({"u":"http:\/\/h\/p"})", "u", true, R"(http:\/\/h\/p)"},
    {"BlankBeforeColonIsNotTheKey", R"({"State" :1})", "State", false, ""},
    {"NumberAtTheEnd", R"("State":3)", "State", true, "3"},
    {"NestedObject", R"({"o":{"a":{"b":1},"c":2},"d":3})", "o", true, R"("a":{"b":1},"c":2)"},
    {"UnclosedStringTakesTheRest", R"({"m":"abc)", "m", true, "abc"},
    {"UnclosedObjectTakesTheRest", R"({"o":{"a":1)", "o", true, R"("a":1)"},
    {"KeyMustBeQuoted", R"({State:1})", "State", false, ""},
    {"FirstOccurrence", R"({"k":1,"k":2})", "k", true, "1"},
    {"EmptyAfterColon", R"("k":)", "k", true, ""},
};

class Fields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(Fields, ReadResponseField) {
  const FieldCase& c = GetParam();
  wxString value = "stale";
  // The return value alone tells a missing key from an empty value, since the text is empty in
  // both cases.
  EXPECT_EQ(VQUploadProtocol::ReadResponseField(wxString::FromUTF8(c.text), c.key, value), c.found);
  EXPECT_EQ(value.utf8_string(), c.value);
}

INSTANTIATE_TEST_SUITE_P(All, Fields, ::testing::ValuesIn(kFields),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ReplyText, JsonBodyIsBetweenTheFirstBraces) {
  EXPECT_EQ(PanoShare::JsonBody("H\r\n\r\n{\"a\":1}tail"), "\"a\":1");
  EXPECT_EQ(PanoShare::JsonBody("no braces"), "no braces");
  EXPECT_EQ(PanoShare::JsonBody("up to}here"), "up to") << "no opening brace: from the start";
  EXPECT_EQ(PanoShare::JsonBody("a{b"), "b") << "no closing brace: to the end";
  // The first "}" is at position 1 and the "{" at position 3, so that "}" cannot end the body and
  // the later one stays in the result.
  EXPECT_EQ(PanoShare::JsonBody("x}y{z}"), "z}") << "closing before opening: to the end";
  // Braces are not paired here: the cut comes at the inner object's "}", so a nested reply loses
  // its tail.
  EXPECT_EQ(PanoShare::JsonBody("{\"o\":{\"i\":1}}"), "\"o\":{\"i\":1") << "first closing brace";
}

TEST(ReplyText, LinesLoseTheirLineEndOnlyWhenPresent) {
  const wxString reply = "HTTP/1.1 200 OK\r\nA: 1\nB: 2\r\n\r\nbody";
  EXPECT_EQ(PanoShare::ResponseLine(reply, 0), "HTTP/1.1 200 OK");
  EXPECT_EQ(PanoShare::ResponseLine(reply, 1), "A: 1") << "a bare LF keeps the last character";
  EXPECT_EQ(PanoShare::ResponseLine(reply, 2), "B: 2");
  EXPECT_EQ(PanoShare::ResponseLine(reply, 3), "");
  EXPECT_EQ(PanoShare::ResponseLine(reply, 4), "body") << "the last line needs no LF";
  // An index past the last line gives the same empty text as a blank line, so the result cannot
  // tell the two apart.
  EXPECT_EQ(PanoShare::ResponseLine(reply, 5), "");
  EXPECT_EQ(PanoShare::ResponseLine("a\n\nb", 1), "");
  EXPECT_EQ(PanoShare::ResponseLine("", 0), "");
}

TEST(ReplyText, MediaTypeByExtensionInAnyCase) {
  EXPECT_EQ(PanoShare::MediaTypeOf("/t/pano.JPG"), "image/jpeg");
  EXPECT_EQ(PanoShare::MediaTypeOf("/t/pano.jpeg"), "image/jpeg");
  EXPECT_EQ(PanoShare::MediaTypeOf("/t/pano.Png"), "image/png");
  EXPECT_EQ(PanoShare::MediaTypeOf("/t/pano.tif"), "image/tiff");
  EXPECT_EQ(PanoShare::MediaTypeOf("/t/pano.TIFF"), "image/tiff");
  EXPECT_EQ(PanoShare::MediaTypeOf("/t/pano.bmp"), "");
  // The name has no dot, so "jpg" is the file's name and not its extension.
  EXPECT_EQ(PanoShare::MediaTypeOf("/t/jpg"), "");
}

// Wraps the entries in the page text around them, so that a row shows only what differs. The rows
// without "var" or the semicolon write their source out in full.
std::string Script(const std::string& entries) {
  return "<html><script>\nvar loginData = {" + entries + "};\n</script></html>";
}

struct LoginDataCase {
  const char* name;
  std::string source;
  bool found;
  const char* user;
  const char* key;
  const char* nickname;
  const char* photo;
};

// User id and key must be present and not empty, or the whole match fails. The nickname is more
// lenient: if it is not Base64, or its bytes are not UTF-8, it comes out empty and the login still
// counts. Values may contain a quote, as in 'it's', because a value reaches to the last quote that
// still lets the rest match.
const LoginDataCase kLoginData[] = {
    {"AllFour",
     Script("'bnUID':'u1', 'bnKey':'k1',\n'nickName':'w49uYSDlsbE=', 'photo':'http://p/1.png'"),
     true, "u1", "k1", "\xC3\x8Fna \xE5\xB1\xB1", "http://p/1.png"},
    {"EmptyNicknameAndPhoto", Script("'bnUID':'u','bnKey':'k','nickName':'','photo':''"), true, "u",
     "k", "", ""},
    {"TrailingComma", Script("'bnUID':'u','bnKey':'k','nickName':'','photo':'p',"), true, "u", "k",
     "", "p"},
    {"NotBase64GivesNoNickname", Script("'bnUID':'u','bnKey':'k','nickName':'a*b','photo':''"),
     true, "u", "k", "", ""},
    {"NotUtf8GivesNoNickname", Script("'bnUID':'u','bnKey':'k','nickName':'/w==','photo':''"), true,
     "u", "k", "", ""},
    {"ValuesAreGreedy", Script("'bnUID':'it's','bnKey':'k','nickName':'','photo':''"), true, "it's",
     "k", "", ""},
    {"EmptyUserIdIsNoMatch", Script("'bnUID':'','bnKey':'k','nickName':'','photo':''"), false, "",
     "", "", ""},
    {"BlankBeforeColonIsNoMatch", Script("'bnUID' :'u','bnKey':'k','nickName':'','photo':''"),
     false, "", "", "", ""},
    {"NoVarIsNoMatch", "loginData = {'bnUID':'u','bnKey':'k','nickName':'','photo':''};", false, "",
     "", "", ""},
    {"NoSemicolonIsNoMatch", "var loginData = {'bnUID':'u','bnKey':'k','nickName':'','photo':''}",
     false, "", "", "", ""},
};

class LoginData : public ::testing::TestWithParam<LoginDataCase> {};

TEST_P(LoginData, ParsedFromThePageSource) {
  const LoginDataCase& c = GetParam();
  wxString user, key, nickname, photo;
  ASSERT_EQ(PlazoLoginDlg::ParseLoginData(wxString::FromUTF8(c.source), user, key, nickname, photo),
            c.found);
  // Rows without a match end here, so their empty user, key, nickname and photo are placeholders
  // and not expectations.
  if (!c.found) return;
  EXPECT_EQ(user.utf8_string(), c.user);
  EXPECT_EQ(key.utf8_string(), c.key);
  EXPECT_EQ(nickname.utf8_string(), c.nickname);
  EXPECT_EQ(photo.utf8_string(), c.photo);
}

INSTANTIATE_TEST_SUITE_P(All, LoginData, ::testing::ValuesIn(kLoginData),
                         [](const auto& i) { return std::string(i.param.name); });

struct CompletionCase {
  const char* name;
  const char* address;
  bool completes;
};

// Scheme, host and port must equal those of the configured address, where a written :443 equals
// the https default. The last part of the path must be exactly vtmend.htm; the folder before it
// does not matter, and a query or fragment cannot supply the name. In the row with "@", the text
// before that sign is user information, so the host is what follows it.
const CompletionCase kCompletion[] = {
    {"TheServicesPage", "https://share.plazo.example/vtm/vtmend.htm", true},
    {"HostInAnyCase", "https://SHARE.plazo.example/vtm/vtmend.htm?t=1", true},
    {"DefaultPortWritten", "https://share.plazo.example:443/vtm/vtmend.htm", true},
    {"AnyFolder", "https://share.plazo.example/other/vtmend.htm", true},
    {"MarkerInTheQuery", "https://share.plazo.example/vtm/page.htm?next=vtmend.htm", false},
    {"MarkerInAFragment", "https://share.plazo.example/vtm/page.htm#/vtmend.htm", false},
    {"AnotherHost", "https://evil.example/vtm/vtmend.htm", false},
    {"HostAsASuffix", "https://share.plazo.example.evil.example/vtm/vtmend.htm", false},
    {"AnotherScheme", "http://share.plazo.example/vtm/vtmend.htm", false},
    {"AnotherPort", "https://share.plazo.example:8443/vtm/vtmend.htm", false},
    {"UserInfoTrick", "https://share.plazo.example@evil.example/vtm/vtmend.htm", false},
    {"LongerName", "https://share.plazo.example/vtm/xvtmend.htm", false},
    {"FileAddress", "file:///vtm/vtmend.htm", false},
};

class Completion : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(Completion, OnlyTheConfiguredServicesPageCompletes) {
  const CompletionCase& c = GetParam();
  EXPECT_EQ(PlazoLoginDlg::IsCompletionPage(c.address, "https://share.plazo.example/vtm/vtm.html"),
            c.completes);
}

INSTANTIATE_TEST_SUITE_P(All, Completion, ::testing::ValuesIn(kCompletion),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
