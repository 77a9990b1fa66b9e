/*
 * Runs a started SDK against the harness's fake server and reads back what the server and the log
 * received: form fields and their order, the privacy signature, masked secrets, a refusal and a
 * file download. Requests leave through the OVRA facade or through Network(), and their callbacks
 * set locals while FramesUntil pumps the session. The recorded requests are read only after those
 * locals have changed, because nothing is complete when the sending call returns. An answer queued
 * on the server has to be there before the request it is meant for goes out.
 */
#include <fstream>

#include "backend/ovra/Networking.h"
#include "foundation/core/Security.h"
#include "foundation/net/NetworkRequest.h"
#include "tests/backend/ovra/OvraHarness.h"

namespace ovratest {
namespace {

using fixtures::Answer;
using FieldNames = std::vector<std::string>;

class OvraRequests : public OvraWorld {
protected:
    // Dereferences the Manager unchecked, so the tests call it only after ASSERT_TRUE(Start().ok).
    Korvel::OVRA::Networking::NetworkBehaviour& Network() { return *Manager()->NetworkBehaviour(); }
};

TEST_F(OvraRequests, EachCommandCarriesItsFieldsInOrder) {
    // need_appinfo makes the start send /appcheck as well, which the table below expects. It is
    // queued before Start because the version check is part of the start.
    backend.server.Enqueue("/version/check", Answer::Envelope({{"q", {{"need_appinfo", true}}}}));
    ASSERT_TRUE(Start().ok);
    bool redeemed = false;
    Network().RequestRedeemCode("ABC", [&](const Json&) { redeemed = true; }, nullptr);
    bool signedUp = false;
    OVRA::SignUpPrivacyPolicy("p-42", "ru", [&](GDPRStatus) { signedUp = true; }, nullptr);
    ASSERT_TRUE(session->FramesUntil([&] { return redeemed && signedUp; }));

    struct Case {
        const char* path;
        FieldNames keys;
    };
    // The keys are compared as ordered vectors, so a field that moved fails just as a missing one
    // does.
    for (const Case& c : {
             Case{"/firstcheck", {"vra_version"}},
             Case{"/version/check",
                  {"first", "force_files", "ver", "player_group", "vra_version", "ovra_key", "app_id", "udid", "res",
                   "rev", "and", "mods"}},
             Case{"/appcheck", {"vra_version", "ovra_key", "app_id", "app_name", "app_url"}},
             Case{"/code/use", {"vra_version", "ovra_key", "app_id", "udid", "code"}},
             Case{"/privacy/agreement",
                  {"vra_version", "country", "game_player_id", "ovra_key", "app_id", "udid", "rand_key", "key"}},
         }) {
        auto sent = backend.To(c.path);
        // Stops the test here, since sent[0] on an empty list would be undefined behaviour.
        ASSERT_EQ(sent.size(), 1u) << c.path;
        EXPECT_EQ(sent[0].FormKeys(), c.keys) << c.path;
        EXPECT_EQ(sent[0].method, "POST");
        EXPECT_EQ(sent[0].Field("vra_version"), "7");
    }
    const auto check = backend.To("/version/check")[0];
    EXPECT_EQ(check.Field("ovra_key"), kApiKey);
    EXPECT_EQ(check.Field("app_id"), "com.delvmar.game");
    EXPECT_EQ(check.Field("udid"), "dev-1");
    EXPECT_EQ(check.Field("and"), "9");
    EXPECT_EQ(check.Field("mods"), "fic");
    EXPECT_EQ(check.Field("ver"), "0");
    EXPECT_EQ(check.Field("player_group"), "0");
    const auto info = backend.To("/appcheck")[0];
    EXPECT_EQ(info.Field("app_name"), "Delvmar");
    EXPECT_EQ(info.Field("app_url"), "delvmar");
    EXPECT_EQ(backend.To("/code/use")[0].Field("code"), "ABC");
}

TEST_F(OvraRequests, ADeviceWithoutIdSendsNoUdidAndANullCodeGoesAsEmptyText) {
    // Removed before Start, because the version check that would carry the udid goes out during
    // the start.
    bridge->androidId.reset();
    ASSERT_TRUE(Start().ok);
    EXPECT_FALSE(backend.To("/version/check")[0].Field("udid"));
    bool done = false;
    Network().RequestRedeemCode(std::nullopt, [&](const Json&) { done = true; }, nullptr);
    ASSERT_TRUE(session->FramesUntil([&] { return done; }));
    const auto redeem = backend.To("/code/use")[0];
    EXPECT_EQ(redeem.Field("code"), "");
    // The absent udid drops out of the list altogether, while the null code keeps its place with
    // an empty value: four keys instead of the usual five.
    EXPECT_EQ(redeem.FormKeys(), (FieldNames{"vra_version", "ovra_key", "app_id", "code"}));
}

TEST_F(OvraRequests, ThePrivacyRequestIsSignedWithTheDeviceThePlayerTheRandomKeyAndTheSecret) {
    ASSERT_TRUE(Start().ok);
    int answers = 0;
    // Both requests have the same player and country, so a difference between their signatures can
    // come only from the random key.
    for (int i = 0; i < 2; ++i) OVRA::SignUpPrivacyPolicy("p-42", "ru", [&](GDPRStatus) { ++answers; }, nullptr);
    ASSERT_TRUE(session->FramesUntil([&] { return answers == 2; }));
    auto sent = backend.To("/privacy/agreement");
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& request : sent) {
        // A missing field becomes "" and fails the length check below instead of throwing.
        const std::string randKey = request.Field("rand_key").value_or("");
        EXPECT_EQ(randKey.size(), 6u);
        // The signed text is udid, player id, random key and secret joined without separators, so
        // it starts with "dev-1p-42" and goes on with the six characters of rand_key. The digest
        // is written in lower case.
        EXPECT_EQ(request.Field("key"), Korvel::Utils::Security::GetMD5Hash("dev-1p-42" + randKey + kSecret,
                                                                            Korvel::Utils::Security::MD5Format::lower));
        EXPECT_EQ(request.Field("country"), "ru");
        EXPECT_EQ(request.Field("game_player_id"), "p-42");
    }
    EXPECT_NE(sent[0].Field("rand_key"), sent[1].Field("rand_key"));
    EXPECT_NE(sent[0].Field("key"), sent[1].Field("key"));
}

TEST_F(OvraRequests, TheLogShowsEveryRequestWithItsAddressButNoKeyOrSignature) {
    ASSERT_TRUE(Start().ok);
    bool done = false;
    OVRA::SignUpPrivacyPolicy("p-42", "ru", [&](GDPRStatus) { done = true; }, nullptr);
    ASSERT_TRUE(session->FramesUntil([&] { return done; }));
    const std::string signature = backend.To("/privacy/agreement")[0].Field("key").value_or("");
    // An empty text is found at position 0 of any line, so without this guard the search below
    // would fail for the wrong reason.
    ASSERT_FALSE(signature.empty());
    EXPECT_TRUE(log.Contains("OVRA:: WEB-Request: command: " + backend.server.Url("/version/check") +
                             " parameters: {\"first\":\"1\",\"force_files\":\"1\",\"ver\":\"0\",\"player_group\":\"0\","
                             "\"vra_version\":\"7\","
                             "\"ovra_key\":\"***\""));
    // Goes through the whole log, so the requests of the start are held to the same rule as the
    // privacy request.
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.text.find(kApiKey), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(signature), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(kSecret), std::string::npos) << line.text;
    }
}

TEST_F(OvraRequests, ARefusalIsLoggedAndReachesTheCallerWithTheServersCode) {
    ASSERT_TRUE(Start().ok);
    backend.server.Enqueue("/code/use", Answer::Refusal(77, "code used"));
    int64_t code = 0;
    std::string message;
    // No success callback is given; the refusal has to arrive through the failure callback alone.
    // The wait below works because code starts at 0 and the refusal sets it to 77.
    Network().RequestRedeemCode("X", nullptr, [&](int64_t k, const std::string& m) {
        code = k;
        message = m;
    });
    ASSERT_TRUE(session->FramesUntil([&] { return code != 0; }));
    EXPECT_EQ(code, 77);
    EXPECT_EQ(message, "code used");
    EXPECT_TRUE(log.Contains("OVRA:: Error: code: 77 message: code used"));
}

TEST_F(OvraRequests, AnArchiveIsDownloadedIntoTheFirstNumberedFileOfTheTemporaryFolder) {
    ASSERT_TRUE(Start().ok);
    backend.server.Always("/archive.zip", Answer::Text(200, std::string(3000, 'z'), "application/zip"));
    const fs::path expected = dir.path / "cache" / "ovra_archive_1.tmp";
    {
        // Occupies the expected name with 16 bytes, and the inner block closes the stream before
        // the download starts. The download has to reuse number 1 and replace the content:
        // appending would give 3016 bytes, not 3000.
        std::ofstream stale(expected);
        stale << "left from before";
    }
    std::string path;
    Network().DownloadArchive(backend.server.Url("/archive.zip"), [&](std::string p) { path = std::move(p); }, nullptr);
    ASSERT_TRUE(session->FramesUntil([&] { return !path.empty(); }));
    EXPECT_EQ(fs::path(path), expected);
    EXPECT_EQ(fs::file_size(expected), 3000u);
    EXPECT_TRUE(log.Contains("OVRA:: Start downloading file " + expected.string() + " from: " +
                             backend.server.Url("/archive.zip")));
    // The size is cut down to whole units of 1024 bytes: 3000 / 1024 = 2.93 is logged as 2Kb.
    EXPECT_TRUE(log.Contains("OVRA:: Downloaded file size: 2Kb"));
    EXPECT_TRUE(backend.To("/archive.zip")[0].formFields.empty());
}

}  // namespace
}  // namespace ovratest
