/*
 * Sends requests to a local fake server and checks that each one ends in the callback it should,
 * with the right fields, code and message. A request's Start gives a routine that the host
 * component runs, and the test ticks engine frames through RunUntil until an Outcome has counted a
 * call. Outcomes live on the test's stack and are filled by reference, so they must outlast the
 * requests that report to them. Download tests also point the process-wide temporary directory at
 * a folder of their own, which TearDown undoes.
 */
#include "foundation/net/NetworkRequest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/net/DataConverter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/sdk/crash/CrashReporter.h"
#include "tests/fixtures/FakeServer.h"
#include "tests/fixtures/NetworkFrames.h"

namespace {

using namespace std::chrono_literals;
using fixtures::Answer;
using nlohmann::ordered_json;

// Has no behaviour of its own: it is the component that runs the request routines, so destroying
// its object ends them.
struct Host : engine::Component {};

// What a request reported; every test checks that exactly one callback ran.
struct Outcome {
    // Two counters instead of a flag, so that a repeated callback, or one of each kind, shows up
    // in Calls().
    int successes = 0;
    int failures = 0;
    ordered_json value;
    std::string path;
    // Zero is also the code of a transport failure, so a check for 0 says something only together
    // with the failure count.
    int64_t code = 0;
    std::string message;
    int Calls() const { return successes + failures; }
};

// Reads in binary mode to keep the bytes exact. A file that cannot be opened gives an empty
// string, so a comparison with real content fails instead of throwing.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class NetworkRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time apart. Removing the
        // directory first clears what an earlier run with the same id may have left.
        dir_ = std::filesystem::temp_directory_path() /
               ("delvmar_requests_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        engine::EngineOptions options;
        options.dataDir = dir_ / "data";
        options.cacheDir = dir_ / "cache";
        engine_ = std::make_unique<engine::Engine>(options);
        hostObject_ = engine::GameObject::Create("Requests");
        host_ = hostObject_->AddComponent<Host>();
    }

    void TearDown() override {
        // The engine goes first, so no request is still running when its directory is deleted. The
        // provider is process-wide and has to be cleared, or a later test would download into this
        // test's folder.
        engine_.reset();
        NetworkTemporaryDirectory::SetProvider({});
        std::filesystem::remove_all(dir_);
    }

    // Returns whether the condition was met within the limit. A condition that is never true turns
    // it into a plain wait with frames running.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 3s) {
        return fixtures::RunFramesUntil(*engine_, done, limit);
    }

    // The block holds a reference to the outcome, not a copy.
    static JsonBlock Success(Outcome& o) {
        return [&o](const ordered_json& value) {
            ++o.successes;
            o.value = value;
        };
    }
    static FailBlock Fail(Outcome& o) {
        return [&o](int64_t code, const std::string& message) {
            ++o.failures;
            o.code = code;
            o.message = message;
        };
    }

    // The null argument means that the request starts without fields; tests add them with
    // AddRequestValue.
    std::shared_ptr<NetworkApiRequest> Api(const std::string& path, Outcome& o) {
        return std::make_shared<NetworkApiRequest>(server_.Url(path), nullptr, Success(o), Fail(o));
    }

    // Takes a shared pointer because the routine shares ownership of the request, so a caller may
    // drop its own copy straight afterwards.
    void Run(const std::shared_ptr<NetworkRequest>& request) { host_->StartRoutine(request->Start()); }

    // Declared first and so destroyed last, after everything that may still be talking to it.
    fixtures::FakeServer server_;
    std::filesystem::path dir_;
    std::unique_ptr<engine::Engine> engine_;
    engine::GameObject* hostObject_ = nullptr;
    Host* host_ = nullptr;
};

TEST_F(NetworkRequestTest, PostsTheFlattenedFieldsInOrder) {
    server_.Always("/api", Answer::Envelope({{"ok", true}}));
    Outcome o;
    auto request = Api("/api", o);
    request->AddRequestValue("a", 5);
    request->AddRequestValue("b", true);
    request->AddRequestValue("c", "a text & more=1");
    request->AddRequestValue("d", {1, 2});
    request->AddRequestValue("e", {{"k", "say \"hi\""}});
    request->AddRequestValue("id", 1234567890123456789LL);
    // A null added this way leaves no field, as the list of expected fields shows. A null inside
    // an array passed to the constructor is sent as an empty value instead.
    request->AddRequestValue("skip", nullptr);
    request->AddRequestValue("a", 6);  // replaces, keeps the first place
    request->AddRequestValue("u", "\xC3\xA9t\xC3\xA9");
    Run(request);
    request.reset();  // the routine owns it now
    ASSERT_TRUE(RunUntil([&] { return o.Calls() > 0; }));

    EXPECT_EQ(o.successes, 1);
    EXPECT_EQ(o.value, ordered_json({{"ok", true}}));
    const auto got = server_.Last();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.contentType, "application/x-www-form-urlencoded");
    // The server has already decoded these fields, so the "&" and "=" inside "c" must have been
    // encoded on the way out to arrive as one field.
    EXPECT_EQ(got.formFields, (fixtures::Fields{{"a", "6"},
                                                {"b", "True"},
                                                {"c", "a text & more=1"},
                                                {"d[0]", "1"},
                                                {"d[1]", "2"},
                                                {"e", R"({"k":"say "hi""})"},
                                                {"id", "1234567890123456789"},
                                                {"u", "\xC3\xA9t\xC3\xA9"}}));
}

TEST_F(NetworkRequestTest, EnvelopeDecidesBetweenSuccessAndFailure) {
    struct Case {
        Answer answer;
        bool success;
        ordered_json value;
        int64_t code;
        std::string message;
    };
    // A missing "response" with code 0 is a success with an empty object, but an explicit null is
    // a failure that still carries code 0. When both message members are present, error_msg wins.
    // The last body is well-formed JSON nested 100000 levels deep, which has to be refused as
    // unreadable like the HTML page.
    const Case cases[] = {
        {Answer::Envelope({{"id", 1}}), true, {{"id", 1}}, 0, ""},
        {Answer::Json({{"error_code", 0}}), true, ordered_json::object(), 0, ""},
        {Answer::Json({{"response", "text"}}), true, "text", 0, ""},
        {Answer::Json({{"error_code", 0}, {"response", nullptr}}), false, nullptr, 0, ""},
        {Answer::Refusal(7, "bad"), false, nullptr, 7, "bad"},
        {Answer::Refusal(7, "worse", "error_message"), false, nullptr, 7, "worse"},
        {Answer::Json({{"error_code", 7}}), false, nullptr, 7, ""},
        {Answer::Json({{"error_code", 7}, {"error_msg", "first"}, {"error_message", "second"}}), false, nullptr, 7,
         "first"},
        {Answer::Text(200, "<html>maintenance</html>", "text/html"), false, nullptr, -1,
         "Server answer is not a JSON object"},
        {Answer::Text(200, R"({"error_code": 0, "response": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
                      "application/json"),
         false, nullptr, -1, "Server answer is not a JSON object"},
    };
    // Sized before any request starts, because the callbacks keep references to the elements and
    // growing the vector would leave them dangling.
    std::vector<Outcome> outcomes(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each case has its own path, so the requests can run at the same time without taking each
        // other's answers.
        server_.Always("/c" + std::to_string(i), cases[i].answer);
        Run(Api("/c" + std::to_string(i), outcomes[i]));
    }
    ASSERT_TRUE(RunUntil([&] {
        return std::all_of(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return o.Calls() > 0; });
    }));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + ": " + cases[i].answer.body);
        const auto& o = outcomes[i];
        ASSERT_EQ(o.Calls(), 1);
        EXPECT_EQ(o.successes == 1, cases[i].success);
        if (cases[i].success) {
            EXPECT_EQ(o.value, cases[i].value);
        } else {
            EXPECT_EQ(o.code, cases[i].code);
            EXPECT_EQ(o.message, cases[i].message);
        }
    }
}

TEST_F(NetworkRequestTest, HttpAndTransportErrorsCarryStatusAndTransportText) {
    // The body would read as a success: a 404 must fail without looking at it.
    server_.Always("/gone", Answer::Json({{"error_code", 0}, {"response", {{"ok", true}}}}, 404));
    // The second request goes to a port where nothing listens, so it gets no HTTP status and
    // reports code 0.
    Outcome missing, refused;
    Run(Api("/gone", missing));
    Run(std::make_shared<NetworkApiRequest>(
        "http://127.0.0.1:" + std::to_string(fixtures::FakeServer::UnusedPort()) + "/api", nullptr, Success(refused),
        Fail(refused)));
    ASSERT_TRUE(RunUntil([&] { return missing.Calls() > 0 && refused.Calls() > 0; }));

    EXPECT_EQ(missing.failures, 1);
    EXPECT_EQ(missing.code, 404);
    // For an HTTP error the message is the status line.
    EXPECT_EQ(missing.message, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(refused.failures, 1);
    EXPECT_EQ(refused.code, 0);
    // The transport supplies this text, so only its presence is checked.
    EXPECT_FALSE(refused.message.empty());
}

TEST_F(NetworkRequestTest, ServersSlowerThanTheTimeOutFail) {
    server_.Always("/slow", Answer::Envelope({{"late", true}}).Delayed(2s));
    Outcome o;
    auto request = Api("/slow", o);
    EXPECT_EQ(request->Timeout(), 5s);  // what every server client sends with
    // Has to come before Run: the web request is built when the routine starts and takes its
    // time-out from here.
    request->SetTimeout(300ms);
    Run(request);
    // The web request exists before any frame has been ticked, so StartRoutine runs the routine's
    // first step at once.
    ASSERT_NE(request->Request(), nullptr);
    EXPECT_EQ(request->Request()->Timeout(), 300ms);
    ASSERT_TRUE(RunUntil([&] { return o.Calls() > 0; }));
    EXPECT_EQ(o.failures, 1);
    EXPECT_EQ(o.code, 0);
    EXPECT_FALSE(o.message.empty());
}

TEST_F(NetworkRequestTest, TheDefaultTimeOutIsFiveSeconds) {
    // The answer comes well after the default limit, so only the time-out can end this request
    // within the expected window.
    server_.Always("/slow", Answer::Envelope({{"late", true}}).Delayed(7s));
    Outcome o;
    auto request = Api("/slow", o);
    Run(request);
    EXPECT_EQ(request->Request()->Timeout(), 5000ms);
    // The clock starts after the request does, so the measured time can fall slightly short of
    // five seconds; the lower bound of 4.9 s allows for that. The upper bound stays below the
    // server's 7 s delay, which rules out the late answer as the cause.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunUntil([&] { return o.Calls() > 0; }, 7s));
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(o.failures, 1);
    EXPECT_EQ(o.code, 0);
    EXPECT_GE(took, 4900ms);
    EXPECT_LT(took, 6500ms);
}

TEST_F(NetworkRequestTest, GetRequestEncodesItsFieldsAndReadsOnlyErrorMessage) {
    // Queued answers are used up one per request, in this order: both messages, error_msg alone,
    // then a success.
    server_.Enqueue("/get", Answer::Json({{"error_code", 3}, {"error_msg", "x"}, {"error_message", "y"}}));
    server_.Enqueue("/get", Answer::Json({{"error_code", 3}, {"error_msg", "x"}}));
    server_.Enqueue("/get", Answer::Envelope({{"ip", "1.2.3.4"}}));
    Outcome both, msgOnly, ok;
    for (Outcome* o : {&both, &msgOnly, &ok}) {
        auto request = std::make_shared<NetworkGetRequest>(server_.Url("/get"), nullptr, Success(*o), Fail(*o));
        request->AddRequestValue("q", "a&b=c?#");
        request->AddRequestValue("id", 12345678901234567LL);
        request->AddRequestValue("t", true);
        Run(request);
        ASSERT_TRUE(RunUntil([&] { return o->Calls() > 0; }));  // one after another: answers are queued
    }
    EXPECT_EQ(both.code, 3);
    // With both members present error_message is used, and error_msg alone gives an empty message.
    // NetworkApiRequest does the opposite and prefers error_msg.
    EXPECT_EQ(both.message, "y");
    EXPECT_EQ(msgOnly.code, 3);
    EXPECT_EQ(msgOnly.message, "");
    EXPECT_EQ(ok.successes, 1);
    EXPECT_EQ(ok.value, ordered_json({{"ip", "1.2.3.4"}}));
    const auto got = server_.Last();
    EXPECT_EQ(got.method, "GET");
    // The raw query shows the encoding itself, while the next check shows that it decodes back to
    // the original values.
    EXPECT_EQ(got.query, "q=a%26b%3Dc%3F%23&id=12345678901234567&t=True");
    EXPECT_EQ(got.queryFields, (fixtures::Fields{{"q", "a&b=c?#"}, {"id", "12345678901234567"}, {"t", "True"}}));
}

// Records the hooks of a download in order.
struct RecordingFileRequest : NetworkFileRequest {
    using NetworkFileRequest::NetworkFileRequest;
    std::vector<std::string> events;
    // The hooks only record and do not call the base class. The path passed in is the temporary
    // file chosen for the download.
    void PrepareFinished(const std::string& path) override { events.push_back("prepared " + path); }
    void DownloadFinished() override { events.push_back("finished"); }
};

TEST_F(NetworkRequestTest, DownloadGoesIntoTheFirstNumberedFileAfterRemovingAStaleOne) {
    const auto temp = dir_ / "tmp";
    // The provider copies the path, so it does not depend on this local variable.
    NetworkTemporaryDirectory::SetProvider([temp] { return temp; });
    std::filesystem::create_directories(temp);
    // The old content is longer than the archive, so overwriting without truncating would leave a
    // tail that the ReadFile check catches. The temporary stream closes at the end of the
    // statement, so the text is on disk before the request starts.
    std::ofstream(temp / "archive_1.tmp") << "stale content that is longer than the archive";
    const std::string archive = "PK\x03\x04 archive bytes";
    server_.Always("/archive.zip", Answer::Text(200, archive, "application/zip"));

    Outcome o;
    std::vector<std::string> order;
    auto request = std::make_shared<RecordingFileRequest>(
        "archive_{0}.tmp", server_.Url("/archive.zip"),
        [&](std::string path) {
            ++o.successes;
            o.path = path;
        },
        Fail(o));
    request->AddRequestValue("v", 3);
    Run(request);
    ASSERT_TRUE(RunUntil([&] { return o.Calls() > 0; }));

    const std::string expected = (temp / "archive_1.tmp").string();
    EXPECT_EQ(o.successes, 1);
    EXPECT_EQ(o.path, expected);
    // The number replaces {0} in the template. It stays 1 because the stale file is removed;
    // skipping past it would have given archive_2.tmp.
    EXPECT_EQ(request->TempFileNumber(), 1);
    EXPECT_EQ(ReadFile(expected), archive);
    // The path has to be known before the download ends, and each hook runs exactly once.
    EXPECT_EQ(request->events, (std::vector<std::string>{"prepared " + expected, "finished"}));
    EXPECT_EQ(server_.Last().query, "v=3");
    request.reset();
    EXPECT_TRUE(std::filesystem::exists(expected));  // the client owns it now
}

TEST_F(NetworkRequestTest, FailedDownloadsLeaveNoFile) {
    const auto temp = dir_ / "tmp";
    NetworkTemporaryDirectory::SetProvider([temp] { return temp; });
    server_.Always("/missing.zip", Answer::Text(404, "no such archive"));
    // Half the archive, then the connection stalls past the time-out.
    server_.Always("/stalled.zip", Answer::Text(200, std::string(4096, 'z'), "application/zip").Stalled(2s));

    Outcome missing, stalled;
    auto first = std::make_shared<NetworkFileRequest>(
        "a_{0}.tmp", server_.Url("/missing.zip"), [&](std::string) { ++missing.successes; }, Fail(missing));
    auto second = std::make_shared<NetworkFileRequest>(
        "b_{0}.tmp", server_.Url("/stalled.zip"), [&](std::string) { ++stalled.successes; }, Fail(stalled));
    // Set on this request alone: the first should fail through its 404, not through a short limit.
    second->SetTimeout(300ms);
    Run(first);
    Run(second);
    ASSERT_TRUE(RunUntil([&] { return missing.Calls() > 0 && stalled.Calls() > 0; }));

    EXPECT_EQ(missing.failures, 1);
    EXPECT_EQ(missing.code, 404);
    EXPECT_EQ(stalled.failures, 1);
    // A time-out in the middle of the body counts as a transport failure, so it reports 0 and not
    // the 200 the answer began with.
    EXPECT_EQ(stalled.code, 0);
    // is_empty throws for a missing path, so this also shows that the requests created the
    // directory, which the test itself never does.
    EXPECT_TRUE(std::filesystem::is_empty(temp));
}

TEST_F(NetworkRequestTest, ADownloadOneByteOverItsLimitFailsClearlyAndLeavesNoFile) {
    const auto temp = dir_ / "tmp";
    NetworkTemporaryDirectory::SetProvider([temp] { return temp; });
    const std::string archive(50000, 'z');
    server_.Always("/archive.zip", Answer::Text(200, archive, "application/zip"));
    // The limit is inclusive: 50000 bytes pass a limit of 50000 and fail one of 49999.
    for (size_t limit : {archive.size(), archive.size() - 1}) {
        SCOPED_TRACE(limit);
        Outcome o;
        auto request = std::make_shared<NetworkFileRequest>(
            "limited_{0}.tmp", server_.Url("/archive.zip"), [&](std::string) { ++o.successes; }, Fail(o));
        EXPECT_EQ(request->MaxBytes(), NetworkFileRequest::kDefaultMaxDownloadBytes);
        // Must be set before Run, and it replaces the default checked just above.
        request->SetMaxBytes(limit);
        Run(request);
        ASSERT_TRUE(RunUntil([&] { return o.Calls() > 0; }));
        const bool fits = limit == archive.size();
        EXPECT_EQ(o.successes, fits ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(temp / "limited_1.tmp"), fits);
        if (!fits) {
            // The refusal is the client's own, so the code is -1 even though the server answered
            // 200.
            EXPECT_EQ(o.code, -1);
            EXPECT_EQ(o.message, "The answer is too large");
            EXPECT_TRUE(std::filesystem::is_empty(temp));
        }
        // Removes the file of the successful pass, which would otherwise make the emptiness check
        // of the second pass fail.
        std::filesystem::remove_all(temp);
    }
}

TEST_F(NetworkRequestTest, ARetryStartedFromTheFailureCallbackKeepsItsFile) {
    const auto temp = dir_ / "tmp";
    NetworkTemporaryDirectory::SetProvider([temp] { return temp; });
    // The first attempt gets the 503 and the retry gets the archive, so the order of these two
    // lines matters.
    server_.Enqueue("/archive.zip", Answer::Text(503, "busy"));
    server_.Enqueue("/archive.zip", Answer::Text(200, "archive bytes", "application/zip"));

    Outcome first, retry;
    // The retry starts while the failed request is still reporting, and both use archive_1.tmp.
    // The failed request therefore has to finish with its file before it calls back; removing it
    // afterwards would delete the retry's download.
    auto request = std::make_shared<NetworkFileRequest>(
        "archive_{0}.tmp", server_.Url("/archive.zip"), [&](std::string) { ++first.successes; },
        [&](int64_t code, const std::string& message) {
            Fail(first)(code, message);
            // Same template, so the same path as the failed download's.
            Run(std::make_shared<NetworkFileRequest>(
                "archive_{0}.tmp", server_.Url("/archive.zip"),
                [&](std::string path) {
                    ++retry.successes;
                    retry.path = path;
                },
                Fail(retry)));
        });
    Run(request);
    request.reset();
    // Waiting for the retry alone is enough, since only the first request's failure starts it.
    ASSERT_TRUE(RunUntil([&] { return retry.Calls() > 0; }));

    EXPECT_EQ(first.failures, 1);
    EXPECT_EQ(first.code, 503);
    EXPECT_EQ(retry.successes, 1);
    EXPECT_EQ(ReadFile(retry.path), "archive bytes");
}

// Reads {"name": text} into a shared model; refuses anything else.
struct Model {
    std::string name;
};
// Shows what a converter owes its caller: set the target and return true, or return false and
// leave it untouched. A false return ends in the failure block with code -1.
struct ModelConverter : DataConverter<std::shared_ptr<Model>> {
    using DataConverter::DataConverter;
    bool Convert(std::shared_ptr<Model>& target, const ordered_json& data) override {
        // The order of these tests matters: reading a member of a const object is only allowed
        // once it is known to be an object that contains that member.
        if (!data.is_object() || !data.contains("name") || !data["name"].is_string()) return false;
        target = std::make_shared<Model>(Model{data["name"].get<std::string>()});
        return true;
    }
};

TEST_F(NetworkRequestTest, ConverterResultsReachExactlyOneCallback) {
    server_.Enqueue("/model", Answer::Envelope({{"name", "Ada"}}));
    server_.Enqueue("/model", Answer::Envelope({{"title", "no name"}}));
    struct Seen {
        int converted = 0;
        std::shared_ptr<Model> model;
        Outcome failure;
    } good, bad;
    for (Seen* seen : {&good, &bad}) {
        // The same failure block goes to the converter and, below, to the request. The converter
        // reports data it cannot read, and the request reports HTTP and envelope errors, so a
        // count of one proves that they do not both report the same answer.
        auto converter = std::make_shared<ModelConverter>(
            [seen](std::shared_ptr<Model> model) {
                ++seen->converted;
                seen->model = std::move(model);
            },
            Fail(seen->failure));
        Run(std::make_shared<NetworkApiRequest>(server_.Url("/model"), nullptr,
                                                ModelConverter::Callback(converter), Fail(seen->failure)));
        // Each pass waits for its own result, so the queued answers reach the requests in the
        // intended order.
        ASSERT_TRUE(RunUntil([&] { return seen->converted + seen->failure.Calls() > 0; }));
    }
    EXPECT_EQ(good.converted, 1);
    ASSERT_NE(good.model, nullptr);
    EXPECT_EQ(good.model->name, "Ada");
    EXPECT_EQ(good.failure.Calls(), 0);
    EXPECT_EQ(bad.converted, 0);
    EXPECT_EQ(bad.failure.failures, 1);
    EXPECT_EQ(bad.failure.code, -1);
    EXPECT_EQ(bad.failure.message, "Parse server answer error");
}

TEST_F(NetworkRequestTest, DestroyedHostGetsNoCallbackAndAbortsTheExchange) {
    const auto temp = dir_ / "tmp";
    NetworkTemporaryDirectory::SetProvider([temp] { return temp; });
    server_.Always("/slow", Answer::Envelope({{"late", true}}).Delayed(500ms));
    server_.Always("/stalled.zip", Answer::Text(200, std::string(4096, 'z'), "application/zip").Stalled(500ms));
    Outcome api, file;
    Run(Api("/slow", api));
    Run(std::make_shared<NetworkFileRequest>(
        "partial_{0}.tmp", server_.Url("/stalled.zip"), [&](std::string) { ++file.successes; }, Fail(file)));
    // Both requests must have reached the server, and the partial file must exist, before the host
    // is destroyed. Otherwise the test could pass without interrupting anything.
    ASSERT_TRUE(RunUntil([&] { return server_.RequestCount() == 2; }));
    ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(temp / "partial_1.tmp"); }));

    engine::Destroy(hostObject_);
    engine_->Tick(1.0 / 60.0);  // the deferred destroy ends both routines
    // Checked right after the tick, long before either answer is due, so the exchanges were
    // aborted and not left to run out.
    EXPECT_EQ(net::HttpClient::Main().InFlight(), 0u);
    // Keeps ticking past the 500 ms delays, so a late callback would have the chance to run and be
    // counted.
    RunUntil([] { return false; }, 800ms);  // past both answers
    EXPECT_EQ(api.Calls(), 0);
    EXPECT_EQ(file.Calls(), 0);
    EXPECT_FALSE(std::filesystem::exists(temp / "partial_1.tmp"));
}

// A kind whose preparation leaves no web request behind.
struct UnpreparedRequest : NetworkApiRequest {
    using NetworkApiRequest::NetworkApiRequest;
    // Sets the flag without calling the base class, so preparation counts as done although there
    // is no web request to send. The test below expects that to be reported as a null reference.
    void Prepare() override { prepared = true; }
};

TEST_F(NetworkRequestTest, FaultsOfTheSetUpAreReportedWithoutSecretsAndStillFail) {
    auto reporter = std::make_shared<sdk::crash::RecordingCrashReporter>();
    sdk::crash::ScopedReporter scope(reporter);
    engine::LogCapture log;
    server_.Always("/api", Answer::Envelope({{"ok", true}}));

    Outcome unprepared, nullField, unshared;
    // Secrets sit in both the URL and the data, so masking has to work in both places.
    auto first = std::make_shared<UnpreparedRequest>(server_.Url("/api?key=k3y"),
                                                     ordered_json{{"key", "s3cret"}, {"rand_key", "r4nd"}, {"user", "bob"}},
                                                     Success(unprepared), Fail(unprepared));
    Run(first);
    auto second = std::make_shared<NetworkApiRequest>(server_.Url("/api"),
                                                      ordered_json{{"rand_key", "r4nd"}, {"ids", {1, nullptr}}},
                                                      Success(nullField), Fail(nullField));
    Run(second);
    // An object on the stack has no shared owner, so the routine cannot keep it alive. It is
    // expected to fail with -1 and adds no crash report: only the other two requests are reported.
    NetworkApiRequest onStack(server_.Url("/api?key=k3y"), nullptr, Success(unshared), Fail(unshared));
    host_->StartRoutine(onStack.Start());
    ASSERT_TRUE(RunUntil([&] { return unprepared.Calls() > 0 && nullField.Calls() > 0; }));

    EXPECT_EQ(unprepared.failures, 1);
    EXPECT_EQ(unprepared.code, -1);
    EXPECT_EQ(unshared.failures, 1);
    EXPECT_EQ(unshared.code, -1);
    // A null in the form is reported, and the request still goes out with an empty value.
    EXPECT_EQ(nullField.successes, 1);
    EXPECT_EQ(server_.Last().formFields, (fixtures::Fields{{"rand_key", "r4nd"}, {"ids[0]", "1"}, {"ids[1]", ""}}));

    // The keys and the harmless user name stay readable, and only the secret values turn into ***.
    const std::string nullReference = "NullReferenceException in NetworkApiRequest. url: " + server_.Url("/api?key=***") +
                                      R"(; data: {"key":"***","rand_key":"***","user":"bob"})";
    const std::string argumentNull = "ArgumentNullException in NetworkApiRequest. url: " + server_.Url("/api") +
                                     "; item.Key: ids[1]; item.Value: *nothing*";
    // Counts lines with the exact text, so a duplicate report fails as well as a missing one.
    EXPECT_EQ(log.Count(nullReference), 1u);
    EXPECT_EQ(log.Count(argumentNull), 1u);
    ASSERT_EQ(reporter->reports.size(), 2u);
    EXPECT_EQ(reporter->reports[0].message, nullReference);
    EXPECT_EQ(reporter->reports[1].message, argumentNull);
    // Goes through every captured line, not just the two expected ones, so a secret that slips out
    // in any other message is caught too.
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.text.find("s3cret"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("r4nd"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("k3y"), std::string::npos) << line.text;
    }
}

}  // namespace
