/*
 * Drives the HTTP client against a local fake server, from URL encoding up to tearing requests
 * down while they run. A test sets the timeout, download file, size limit or callback first, then
 * calls Send, then pumps the client until the request is done. Results are read in two layers: the
 * result says what kind of failure it was, and the transport error gives the cause when no usable
 * answer came through. Requests and client are owned separately, and the last test destroys them
 * in different orders.
 */
#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/engine/Log.h"
#include "tests/fixtures/FakeServer.h"

namespace {

using namespace std::chrono_literals;
using fixtures::Answer;
using fixtures::FakeServer;
using net::HttpClient;
using net::HttpRequest;
using net::HttpResult;
using net::TransportError;

// Pumps like the frame driver does, sleeping on the sockets between frames.
bool PumpUntilDone(HttpClient& client, const HttpRequest& request, std::chrono::milliseconds limit = 5s) {
    // The steady clock is not moved by changes of the system time. The limit turns a request that
    // never ends into a failed check instead of a hanging test.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
        client.Pump();
        client.Wait(5ms);
    }
    // Asks the request again rather than reporting which condition ended the loop, so one that
    // finishes right at the deadline still counts as done.
    return request.IsDone();
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, just like an empty file, so where the difference matters the caller has to test for
// existence as well.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path TempPath(const std::string& name) {
    // The process id keeps test runs that go on at the same time out of each other's files. The
    // folder is created on each call, so a test may use it after an earlier one has removed it.
    auto dir = std::filesystem::temp_directory_path() / ("delvmar_net_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

TEST(UrlEncoding, EncodesEverySeparatorAndUtf8) {
    struct Case {
        // A std::string and not a C string, because the last row holds a zero byte in the middle.
        // Its length is given as 5 (n, u, l, the zero byte, x); without it the text would end at
        // "nul".
        std::string text;
        std::string encoded;
    };
    const Case cases[] = {
        {"plain-._~09AZaz", "plain-._~09AZaz"},
        {"a b", "a%20b"},
        {"x&y=z?w#v%u/t+s", "x%26y%3Dz%3Fw%23v%25u%2Ft%2Bs"},
        {"\xC3\xA9\xE2\x82\xAC", "%C3%A9%E2%82%AC"},  // UTF-8 bytes
        {std::string("nul\0x", 5), "nul%00x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::PercentEncode(c.text), c.encoded) << c.text;
        EXPECT_EQ(net::PercentDecode(c.encoded), c.text) << c.encoded;
    }
    // With the flag set a space becomes a plus sign; without it, as in the table above, it becomes
    // %20.
    EXPECT_EQ(net::PercentEncode("a b", true), "a+b");
    EXPECT_EQ(net::PercentDecode("100%", false), "100%");  // a broken escape stays
}

TEST(UrlEncoding, FormAndQueryKeepOrderAndShape) {
    const net::FormFields fields = {{"z", "1"}, {"a", "x&admin=1"}, {"m", ""}};
    // The & and = inside the value are escaped, so "x&admin=1" stays one value and cannot turn
    // into a second field named admin. An empty value keeps its equals sign.
    EXPECT_EQ(net::FormEncode(fields), "z=1&a=x%26admin%3D1&m=");
    EXPECT_EQ(net::AppendQuery("http://h/p", fields), "http://h/p?z=1&a=x%26admin%3D1&m=");
    // A URL that already has a query is continued with & instead of a second question mark. An
    // empty field list, as in the next check, adds nothing at all.
    EXPECT_EQ(net::AppendQuery("http://h/p?v=2", {{"k", "a b"}}), "http://h/p?v=2&k=a%20b");
    EXPECT_EQ(net::AppendQuery("http://h/p", {}), "http://h/p");
}

// Nothing is asserted here: the test passes when twenty servers in a row have been started and
// destroyed without getting stuck.
TEST(FakeServer, StopsEvenRightAfterItStarted) {
    // A stop that comes before the server's loop runs must still end it.
    for (int i = 0; i < 20; ++i) FakeServer server;
}

TEST(HttpClient, PostsFormFieldsInOrderAndReadsTheAnswer) {
    FakeServer server;
    server.Always("/api", Answer::Envelope({{"ok", true}}));
    HttpClient client;
    // A toy signature over the other fields, the way server clients sign theirs.
    const auto sign = [](const fixtures::Fields& fields) {
        // The text becomes "z=last?;a=x y;" and so on, so the order of the fields counts as well
        // as their values. std::hash is enough because the signature is made and checked within
        // the same process run.
        std::string text;
        for (const auto& [key, value] : fields) text += key + "=" + value + ";";
        return std::to_string(std::hash<std::string>{}(text));
    };
    const fixtures::Fields signedFields = {{"z", "last?"}, {"a", "x y"}, {"k", "\xC3\xA9"}};
    net::FormFields fields(signedFields.begin(), signedFields.end());
    // Appended last and computed over the other fields only, since a signature cannot cover
    // itself. The check below leaves "sig" out in the same way.
    fields.emplace_back("sig", sign(signedFields));
    auto request = HttpRequest::PostForm(server.Url("/api"), fields);
    request->SetTimeout(2s);
    ASSERT_TRUE(request->Send(client));
    // A request already under way refuses a second Send.
    EXPECT_FALSE(request->Send(client));
    ASSERT_TRUE(PumpUntilDone(client, *request));

    EXPECT_EQ(request->Result(), HttpResult::Success);
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->Body(), R"({"error_code":0,"response":{"ok":true}})");
    const auto got = server.Last();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(got.FormKeys(), (std::vector<std::string>{"z", "a", "k", "sig"}));
    // The values hold a question mark, a space and a two-byte letter, so equality here shows that
    // encoding and decoding cancel out.
    EXPECT_EQ(got.FormFieldsWithout("sig"), signedFields);
    EXPECT_TRUE(FakeServer::CheckSignature(got, "sig", sign));
    auto tampered = got;
    // Index 1 is the field "a". Only the copy changes, so its signature no longer fits its fields,
    // and the check still reports the signature that was sent as the actual one.
    tampered.formFields[1].second = "x z";
    const auto check = FakeServer::CheckSignature(tampered, "sig", sign);
    EXPECT_FALSE(check);
    EXPECT_EQ(check.actual, fields.back().second);
    // A finished request no longer counts as in flight, even while its object is still alive.
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST(HttpClient, HttpErrorKeepsStatusLineAndBody) {
    FakeServer server;
    server.Always("/missing", Answer::Text(404, "the error page"));
    server.Always("/teapot", Answer::Json({{"error", "busy"}}, 503));
    HttpClient client;
    auto missing = HttpRequest::Get(server.Url("/missing"));
    auto busy = HttpRequest::Get(server.Url("/teapot"));
    missing->Send(client);
    busy->Send(client);
    // Both requests share the client, so pumping for the first moves the second on too.
    ASSERT_TRUE(PumpUntilDone(client, *missing));
    ASSERT_TRUE(PumpUntilDone(client, *busy));

    // The transfer itself worked and only the status is bad, so the transport error stays None and
    // the body remains readable.
    EXPECT_EQ(missing->Result(), HttpResult::ProtocolError);
    EXPECT_EQ(missing->Transport(), TransportError::None);
    EXPECT_EQ(missing->ResponseCode(), 404);
    EXPECT_EQ(missing->Error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(missing->Body(), "the error page");
    EXPECT_EQ(missing->ResponseHeader("content-type"), "text/plain");
    EXPECT_EQ(missing->ResponseHeader("X-Absent"), std::nullopt);
    EXPECT_EQ(busy->ResponseCode(), 503);
    EXPECT_EQ(busy->Body(), R"({"error":"busy"})");
}

TEST(HttpClient, TransportFailuresHaveNoStatusAndAreToldApart) {
    FakeServer server;
    // The delay is far longer than the 200 ms timeout set below, so this request has to time out
    // and not just arrive late.
    server.Always("/slow", Answer::Text(200, "late").Delayed(3s));
    HttpClient client;

    auto refused = HttpRequest::Get("http://127.0.0.1:" + std::to_string(FakeServer::UnusedPort()) + "/");
    // An empty label: the resolver refuses it without asking any name server.
    auto unresolved = HttpRequest::Get("http://nothing..invalid/");
    auto slow = HttpRequest::Get(server.Url("/slow"));
    // The client must refuse a file URL instead of reading the local file.
    auto notWeb = HttpRequest::Get("file:///etc/hostname");
    slow->SetTimeout(200ms);
    unresolved->SetTimeout(3s);
    for (auto* r : {refused.get(), unresolved.get(), slow.get(), notWeb.get()}) r->Send(client);
    for (auto* r : {refused.get(), unresolved.get(), slow.get(), notWeb.get()}) ASSERT_TRUE(PumpUntilDone(client, *r));

    struct Expect {
        HttpRequest* request;
        TransportError transport;
    };
    for (const auto& e : {Expect{refused.get(), TransportError::CouldNotConnect},
                          Expect{unresolved.get(), TransportError::CouldNotResolve},
                          Expect{slow.get(), TransportError::TimedOut}, Expect{notWeb.get(), TransportError::Other}}) {
        SCOPED_TRACE(e.request->Url());
        EXPECT_EQ(e.request->Result(), HttpResult::ConnectionError);
        EXPECT_EQ(e.request->Transport(), e.transport);
        // Status 0 means that no HTTP answer arrived; the cause is found in the transport error
        // and the error text.
        EXPECT_EQ(e.request->ResponseCode(), 0);
        EXPECT_FALSE(e.request->Error().empty());
        EXPECT_TRUE(e.request->Body().empty());
    }
}

TEST(HttpClient, DownloadStreamsSuccessIntoTheFileAndKeepsAnErrorBodyInMemory) {
    FakeServer server;
    const std::string archive(200000, 'z');
    server.Always("/archive", Answer::Text(200, archive, "application/octet-stream"));
    server.Always("/gone", Answer::Text(410, "gone away"));
    HttpClient client;
    const auto good = TempPath("good.tmp");
    const auto bad = TempPath("bad.tmp");

    auto download = HttpRequest::Get(server.Url("/archive"));
    download->SetDownloadFile(good.string());
    auto failed = HttpRequest::Get(server.Url("/gone"));
    failed->SetDownloadFile(bad.string());
    download->Send(client);
    failed->Send(client);
    ASSERT_TRUE(PumpUntilDone(client, *download));
    ASSERT_TRUE(PumpUntilDone(client, *failed));

    EXPECT_EQ(download->Result(), HttpResult::Success);
    EXPECT_TRUE(download->DownloadComplete());
    // A successful body goes to the file only and an error body to memory only. This way the text
    // of a 410 page never ends up in a file that the caller takes for the archive.
    EXPECT_TRUE(download->Body().empty());
    EXPECT_EQ(ReadFile(good), archive);
    EXPECT_EQ(failed->ResponseCode(), 410);
    EXPECT_FALSE(failed->DownloadComplete());
    EXPECT_EQ(failed->Body(), "gone away");
    EXPECT_EQ(ReadFile(bad), "");
    std::filesystem::remove_all(good.parent_path());
}

TEST(HttpClient, ADownloadOverItsLimitFailsAndLeavesNoFile) {
    FakeServer server;
    const std::string archive(70000, 'a');
    server.Always("/archive", Answer::Text(200, archive, "application/octet-stream"));
    HttpClient client;
    // The limit is inclusive: 70000 bytes fit a limit of 70000 and fail at 69999. The limit of 1
    // is exceeded almost at once.
    const struct {
        size_t limit;
        bool fits;
    } cases[] = {{archive.size(), true}, {archive.size() - 1, false}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        const auto file = TempPath("limited.tmp");
        auto download = HttpRequest::Get(server.Url("/archive"));
        download->SetDownloadFile(file.string());
        download->SetMaxBodyBytes(c.limit);
        download->Send(client);
        ASSERT_TRUE(PumpUntilDone(client, *download));
        EXPECT_EQ(download->DownloadComplete(), c.fits);
        // After a failure the partly written file must be gone, not merely cut short.
        EXPECT_EQ(std::filesystem::exists(file), c.fits);
        if (c.fits) {
            EXPECT_EQ(ReadFile(file), archive);
        } else {
            EXPECT_EQ(download->Result(), HttpResult::DataProcessingError);
            EXPECT_EQ(download->Transport(), TransportError::TooLarge);
            EXPECT_EQ(download->Error(), "The answer is too large");
        }
        // Each round uses the same name, so the file has to go before the next round checks
        // whether it exists.
        std::filesystem::remove(file);
    }
    // Without a limit of its own a download has the default one.
    EXPECT_EQ(HttpRequest::Get(server.Url("/archive"))->MaxBodyBytes(), HttpRequest::kDefaultMaxBodyBytes);
    std::filesystem::remove_all(TempPath("x").parent_path());
}

TEST(HttpClient, LocalFailuresArriveOnALaterPump) {
    FakeServer server;
    server.Always("/big", Answer::Text(200, std::string(5000, 'b')));
    HttpClient client;
    auto noFile = HttpRequest::Get(server.Url("/big"));
    noFile->SetDownloadFile("/nonexistent-dir/x/file.tmp");
    auto tooBig = HttpRequest::Get(server.Url("/big"));
    // No download file is set here: the limit holds for a body kept in memory as well, 1000
    // against 5000 bytes.
    tooBig->SetMaxBodyBytes(1000);
    noFile->Send(client);
    tooBig->Send(client);
    EXPECT_FALSE(noFile->IsDone());  // never finished inside Send
    ASSERT_TRUE(PumpUntilDone(client, *noFile));
    ASSERT_TRUE(PumpUntilDone(client, *tooBig));
    // Both local failures give the same result; only the transport error tells a file that cannot
    // be opened from an answer that is too large.
    EXPECT_EQ(noFile->Result(), HttpResult::DataProcessingError);
    EXPECT_EQ(noFile->Transport(), TransportError::FileError);
    EXPECT_EQ(tooBig->Result(), HttpResult::DataProcessingError);
    EXPECT_EQ(tooBig->Transport(), TransportError::TooLarge);
}

TEST(HttpClient, AThrowingDoneCallbackNeitherEscapesThePumpNorStarvesTheOthers) {
    HttpClient client;
    // Local failures all end on the same next pump.
    auto first = HttpRequest::Get("http://127.0.0.1:1/");
    auto second = HttpRequest::Get("http://127.0.0.1:1/");
    // Paths that cannot be opened make both requests fail locally, so no server is needed and a
    // single Pump is enough to end them.
    first->SetDownloadFile("/nonexistent-dir/x/a.tmp");
    second->SetDownloadFile("/nonexistent-dir/x/b.tmp");
    bool secondDone = false;
    first->SetOnDone([] { throw std::runtime_error("receiver failed"); });
    second->SetOnDone([&] { secondDone = true; });
    first->Send(client);
    second->Send(client);
    // Has to exist before the Pump, because the exception from the callback is only visible as a
    // log line.
    engine::LogCapture log;
    EXPECT_NO_THROW(client.Pump());
    EXPECT_TRUE(secondDone);
    EXPECT_TRUE(log.Contains("receiver failed"));
}

TEST(HttpClient, TearDownInFlightAndFromCallbacksIsSafe) {
    FakeServer server;
    server.Always("/a", Answer::Text(200, "a"));
    server.Always("/slow", Answer::Text(200, "slow").Delayed(2s));
    auto client = std::make_unique<HttpClient>();

    // A done-callback that destroys another request which ended in the same pump.
    auto first = HttpRequest::Get(server.Url("/a"));
    auto second = HttpRequest::Get(server.Url("/a"));
    int calls = 0;
    // Each callback destroys the other request, so exactly one call is expected whichever ends
    // first. If both ended in the same pump, the client must notice that the second is gone before
    // calling it.
    first->SetOnDone([&] { ++calls; second.reset(); });
    second->SetOnDone([&] { ++calls; first.reset(); });
    first->Send(*client);
    second->Send(*client);
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    // Tests the pointers and not IsDone, since a callback may have destroyed either request.
    while (first && second && std::chrono::steady_clock::now() < deadline) {
        client->Pump();
        client->Wait(5ms);
    }
    EXPECT_EQ(calls, 1);

    // Dropped while in flight: the transfer is removed from the client.
    auto dropped = HttpRequest::Get(server.Url("/slow"));
    dropped->Send(*client);
    client->Pump();
    // The server is still holding its answer back. The count must drop at once, without another
    // Pump.
    dropped.reset();
    EXPECT_EQ(client->InFlight(), 0u);

    // Aborted by hand, and outlived by its client.
    auto aborted = HttpRequest::Get(server.Url("/slow"));
    bool abortedDone = false;
    aborted->SetOnDone([&] { abortedDone = true; });
    aborted->Send(*client);
    // Unlike a failure found by Send, an abort finishes the request on the spot: the callback has
    // run before Abort returns.
    aborted->Abort();
    EXPECT_TRUE(abortedDone);
    EXPECT_EQ(aborted->Transport(), TransportError::Aborted);
    auto orphan = HttpRequest::Get(server.Url("/slow"));
    orphan->Send(*client);
    client->Pump();
    // Destroying the client ends the requests it still carries as aborted. The request object
    // stays valid and must not reach for the client afterwards.
    client.reset();
    EXPECT_TRUE(orphan->IsDone());
    EXPECT_EQ(orphan->Transport(), TransportError::Aborted);
}

}  // namespace
