#include "core/reporting/crash_scrub.h"

#include "core/platform/folder_roots.h"
#include "core/providers/process_state.h"
#include "core/reporting/error_reporter.h"

#include <QDir>

#include <gtest/gtest.h>

using quorvel::scrubForCrashReport;
using quorvel::ScrubFolders;

namespace {

struct ScrubCase {
  const char* what;
  QString input;
  QString expected;
};

void PrintTo(const ScrubCase& c, std::ostream* os) { *os << c.what; }

QString u(const char16_t* text) { return QString::fromUtf16(text); }

class ScrubExamples : public ::testing::TestWithParam<ScrubCase> {};

TEST_P(ScrubExamples, GiveTheExpectedTextAndStayFixedWhenScrubbedAgain) {
  const ScrubCase& c = GetParam();
  const QString once = scrubForCrashReport(c.input, quorvel::FolderRoots());
  EXPECT_EQ(once.toStdString(), c.expected.toStdString());
  EXPECT_EQ(scrubForCrashReport(once, quorvel::FolderRoots()).toStdString(), once.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Documented, ScrubExamples,
    ::testing::Values(
        ScrubCase{"plain amount", "Bad state: order total 12.50", "Bad state: order total #.##"},
        ScrubCase{"pound amount with thousands", u(u"Paid £1,250.00 in cash"), "Paid <amount> in cash"},
        ScrubCase{"amount with code after", "12.50 GBP", "<amount>"},
        ScrubCase{"document path", "businesses/abc123/members/u9", "businesses/<id>/members/<id>"},
        ScrubCase{"kept document name", "businesses/abc123/settings/setup", "businesses/<id>/settings/setup"},
        ScrubCase{"encoded storage path after /o/",
                  "GET /v0/b/bucket/o/businesses%2Fab12%2Fmenu-import-temp%2Fimp1%2Fpage_001.jpg failed",
                  "GET /v0/b/bucket/o/businesses/<id>/<id>/<id>/<id> failed"},
        ScrubCase{"collection after a bare slash", "read /users/u1 failed", "read /users/u1 failed"},
        ScrubCase{"free text in a printed map", "{note: no onions, name: Guest}", "{note: <removed>, name: <removed>}"},
        ScrubCase{"JSON personal field and money field", R"({"customerName":"Guest","total":12.5})",
                  R"({"customerName":"<removed>","total":<amount>})"},
        ScrubCase{"SQL parameters",
                  "SqliteException(1811): constraint failed\n  Causing statement: INSERT INTO orders VALUES (?, ?), "
                  "parameters: 3, Guest",
                  "SqliteException(1811): constraint failed\n  Causing statement: INSERT INTO orders VALUES (?, ?), "
                  "parameters: <removed>"},
        ScrubCase{"international phone in groups", "call +44 7700 900 123 now", "call <phone> now"},
        ScrubCase{"national phone with one space", "call 07700 900123 now", "call <phone> now"},
        ScrubCase{"version text", "app 2.2.0+21 started", "app 2.2.0+21 started"},
        ScrubCase{"Windows sales-file side file", R"(cannot open C:\Users\sam\AppData\Roaming\quorvel\ledger.sqlite-wal)",
                  "cannot open <ledger file>"}));

INSTANTIATE_TEST_SUITE_P(
    MoreShapes, ScrubExamples,
    ::testing::Values(
        ScrubCase{"format error source and caret",
                  "FormatException: Unexpected character (at character 7)\n{\"a\": nope}\n      ^\nend",
                  "FormatException: Unexpected character (at character 7)\n<source removed>\nend"},
        ScrubCase{"e-mail address", "no account for jo.smith+till@example.co.uk", "no account for <email>"},
        ScrubCase{"printed personal fields stop at the next key",
                  "{customerName: Jo Smith, customerPhone: 07700 900123, subtotal: 5}",
                  "{customerName: <removed>, customerPhone: <removed>, subtotal: <amount>}"},
        ScrubCase{"JSON value with escaped quotes", R"({"note":"say \"hi\" now","bagFee":"0.40"})",
                  R"({"note":"<removed>","bagFee":<amount>})"},
        ScrubCase{"money key inside a longer word is not a key", "mytotal: 12", "mytotal: 12"},
        ScrubCase{"money with equals and exponent", "discountPercent=1.5e2 ok", "discountPercent=<amount> ok"},
        ScrubCase{"euro and dollar signs, negative", u(u"refund -€3 and $-4.5"), "refund <amount> and <amount>"},
        ScrubCase{"no-break space counts as white space", u(u"Paid £\u00A012.50, call +44\u00A07700\u00A0900\u00A0123"),
                  "Paid <amount>, call <phone>"},
        ScrubCase{"document path with kept and odd names",
                  "businesses/b1/meta/x/favourites/u2 and joinCodes/ABC-123.",
                  "businesses/<id>/meta/<id>/favourites/<id> and joinCodes/<id>."},
        ScrubCase{"REST document path after documents/",
                  "projects/p/databases/(default)/documents/businesses/b7/rooms/r1",
                  "projects/p/databases/(default)/documents/businesses/<id>/rooms/<id>"},
        ScrubCase{"lone surrogate does not stop scrubbing", u(u"\xD800 note for jo@example.com"),
                  u(u"\xFFFD note for <email>")}));

INSTANTIATE_TEST_SUITE_P(
    Credentials, ScrubExamples,
    ::testing::Values(
        ScrubCase{"bearer token", "Authorization: Bearer ya29.a0AfH6SM-bc_d/e+f==", "Authorization: Bearer <removed>"},
        ScrubCase{"ID token", "verify eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.sig-07700900123-x failed",
                  "verify <token> failed"},
        ScrubCase{"key and token query values", "GET https://h.example/v1/a?key=AIzaSy12_3&alt=media&token=9f0-c1 failed",
                  "GET https://h.example/v1/a?key=<removed>&alt=media&token=<removed> failed"},
        ScrubCase{"password fields, JSON and printed", R"({"email":"a@b.co","newPassword":"hunter 2"} {password: s3cret, x: 1})",
                  R"({"email":"<removed>","newPassword":"<removed>"} {password: <removed>, x: 1})"},
        ScrubCase{"words about passwords stay", "Password is too weak. Use at least 6 characters.",
                  "Password is too weak. Use at least 6 characters."},
        ScrubCase{"authorization header in any case, basic scheme", "authorization: basic dXNlcjpwYXNz\nnext",
                  "authorization: basic <removed>\nnext"},
        ScrubCase{"authorization in JSON and a printed map",
                  R"({"Authorization":"BEARER abc.def"} {AUTHORIZATION: Basic Zm9v, Accept: x})",
                  R"({"Authorization":"BEARER <removed>"} {AUTHORIZATION: Basic <removed>, Accept: x})"},
        ScrubCase{"bearer in any case elsewhere", "sent bearer abc-123 to server", "sent bearer <removed> to server"},
        ScrubCase{"API key header and field", "X-Goog-Api-Key: AIzaSyA1\n{\"apiKey\":\"AIzaSyB2\"}\nx-api-key=k3",
                  "X-Goog-Api-Key: <removed>\n{\"apiKey\":\"<removed>\"}\nx-api-key=<removed>"},
        ScrubCase{"token fields", R"({"token":"t1","fcm_token":"t2","pushToken":"t3"} refresh_token: t4)",
                  R"({"token":"<removed>","fcm_token":"<removed>","pushToken":"<removed>"} refresh_token: <removed>)"},
        ScrubCase{"secret fields", "{\"client_secret\":\"s1\"} secretKey=s2&a=1\nX-Webhook-Secret: s3",
                  "{\"client_secret\":\"<removed>\"} secretKey=<removed>&a=1\nX-Webhook-Secret: <removed>"},
        ScrubCase{"signature field and query value", R"(GET /f?alt=media&X-Goog-Signature=ab12cd done {"signature":"zz"})",
                  R"(GET /f?alt=media&X-Goog-Signature=<removed> done {"signature":"<removed>"})"},
        ScrubCase{"key= opening a form body", "POST body: key=AIzaSyC3&returnSecureToken=true",
                  "POST body: key=<removed>&returnSecureToken=<removed>"},
        ScrubCase{"cookies and session ids", "Cookie: sid=1; theme=dark\nSet-Cookie: a=b; Path=/\n{sessionId: abc, x: 1}",
                  "Cookie: <removed>\nSet-Cookie: <removed>\n{sessionId: <removed>, x: 1}"},
        ScrubCase{"a password's whole value up to its delimiter",
                  "{password: correct horse battery, x: 1} password=two words&next=1 newPassword: my pass\nend",
                  "{password: <removed>, x: 1} password=<removed>&next=1 newPassword: <removed>\nend"}));

TEST(ScrubFolders, KnownFoldersAndTheHomeFolderBecomeMarkersSoNamesWithSpacesDoNotLeak) {
  const ScrubFolders folders{R"(C:\Users\Jane Doe\AppData\Roaming\Quorvel\)", R"(C:\Users\Jane Doe\Documents)",
                             R"(C:\Users\Jane Doe)"};
  const struct {
    QString input;
    QString expected;
  } cases[] = {
      {R"(Couldn't save C:\Users\Jane Doe\Documents\Quorvel Sales Data\2024-03-01.csv)",
       R"(Couldn't save <documents>\Quorvel Sales Data\2024-03-01.csv)"},
      {"open c:/users/jane doe/documents/x.csv", "open <documents>/x.csv"},
      {R"(cannot open C:\Users\Jane Doe\AppData\Roaming\Quorvel\businesses\b1\ledger.sqlite)", "cannot open <ledger file>"},
      {R"(C:\Users\Jane Doe\Pictures\menu.jpg)", R"(<home>\Pictures\menu.jpg)"},
      {"opened c:/users/jane doe/Desktop/menu.pdf.", "opened <home>/Desktop/menu.pdf."},
      {R"(C:\Users\Jane Doe)", "<home>"},
      {R"(C:\Users\Jane Doe2\x and C:\Users\Jane Doe.old\y)", R"(C:\Users\Jane Doe2\x and C:\Users\Jane Doe.old\y)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scrubForCrashReport(c.input, folders).toStdString(), c.expected.toStdString());
  }
}

// The folders of the process state the reporter reports into, in the device log and in reports.
TEST(ScrubFolders, TheAppsOwnFoldersAreHiddenWithoutBeingNamed) {
  const QString text = "read /home/jane doe/.local/share/quorvel/prefs.json and /home/jane doe/Documents/a.csv";
  const quorvel::FolderRoots roots("/home/jane doe/Documents", "/home/jane doe/.local/share/quorvel");
  EXPECT_EQ(scrubForCrashReport(text, roots).toStdString(), "read <app-support>/prefs.json and <documents>/a.csv");

  quorvel::ProcessState process;
  process.part<quorvel::FolderRoots>() = roots;
  quorvel::ErrorReporter::reportInto(process);
  EXPECT_EQ(quorvel::ErrorReporter::scrubbed(text).toStdString(),
            "read <app-support>/prefs.json and <documents>/a.csv");
  quorvel::ProcessState none;
  quorvel::ErrorReporter::reportInto(none);
  EXPECT_NE(quorvel::ErrorReporter::scrubbed(text).toStdString(), "read <app-support>/prefs.json and <documents>/a.csv")
      << "the folders of the state reported into now";
}

TEST(ScrubFolders, AnEmptyOrRootFolderMarksNothing) {
  EXPECT_EQ(scrubForCrashReport("read /etc/x", ScrubFolders{"/", "", "/"}).toStdString(), "read /etc/x");
}

TEST(ScrubFolders, TheUsersHomeFolderIsHiddenByDefault) {
  const QString home = QDir::homePath();
  if (home.size() < 2) GTEST_SKIP() << "no home folder";
  EXPECT_EQ(scrubForCrashReport("read " + home + "/notes/a.txt", quorvel::FolderRoots()).toStdString(),
            "read <home>/notes/a.txt");
}

}  // namespace
