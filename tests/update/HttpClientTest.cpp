#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Exceptions.h"
#include "HttpClient.h"
#include "KiroTestServer.h"

namespace {
using Clock = std::chrono::steady_clock;
long MsSince(Clock::time_point t) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// The message and code of the TDBXError a call raises.
template <class F>
std::pair<std::string, int> Failure(F f) {
    try {
        f();
    } catch (const TDBXError& e) {
        return {e.Message(), e.ErrorCode()};
    }
    return {"(no error)", 0};
}

struct HttpClientTest : ::testing::Test {
    HttpClientTest() { ::setenv("PLANORA_NETWORK", "loopback", 1); }
    KiroTestServer server;
    THttpClient client;
    THttpOptions options;
};
}  // namespace

TEST_F(HttpClientTest, AnswersWithAnyStatus) {
    server.Route("/a", {200, "text/plain", "hola"});
    THttpResponse r = client.Get(server.Url("/a"), options);
    EXPECT_EQ(r.Status, 200);
    EXPECT_EQ(r.Body, "hola");
    EXPECT_EQ(r.ContentLength, 4);
    EXPECT_EQ(server.Requests().at(0).Accept, "text/html, */*");

    r = client.Get(server.Url("/missing"), options);
    EXPECT_EQ(r.Status, 404);
    EXPECT_EQ(r.StatusLine, "HTTP/1.1 404 Not Found");
}

TEST_F(HttpClientTest, RedirectsOnlyWhenAsked) {
    server.Route("/old", {302, "text/plain", "", {{"Location", "/new"}}});
    server.Route("/new", {200, "text/plain", "nuevo"});
    EXPECT_EQ(client.Get(server.Url("/old"), options).Status, 302);
    options.MaxRedirects = 5;
    EXPECT_EQ(client.Get(server.Url("/old"), options).Body, "nuevo");

    server.Route("/loop", {302, "text/plain", "", {{"Location", "/loop"}}});
    THttpResponse r = client.Get(server.Url("/loop"), options);
    EXPECT_EQ(r.Status, 302) << "after five hops the redirect is the answer";
    EXPECT_EQ(server.Count("/loop"), 6);
}

TEST_F(HttpClientTest, AddressesGoOutPercentEncoded) {
    // What the server receives for an address as the caller has it, directly or as the target of a redirect.
    struct Case {
        const char* what;
        std::string address;   // a path on the server, or a redirect's Location when `redirect`
        std::string received;  // the request target as it reaches the server
        bool redirect = false;
    } cases[] = {
        {"plain", "/dl/setup.exe", "/dl/setup.exe"},
        {"braces and bar", "/dl/a{b}|c.exe", "/dl/a%7Bb%7D%7Cc.exe"},
        {"other unsafe characters", "/dl/a^`\"<>.exe", "/dl/a%5E%60%22%3C%3E.exe"},
        {"blank and non-ASCII", "/dl/instalación ñ.exe", "/dl/instalaci%C3%B3n%20%C3%B1.exe"},
        {"escape kept", "/dl/ya%20codificado.exe", "/dl/ya%20codificado.exe"},
        {"escape at the very end", "/dl/1.4%2B", "/dl/1.4%2B"},
        {"lone percent at the end", "/dl/cien%", "/dl/cien%25"},
        {"cut escape at the end", "/dl/cien%2", "/dl/cien%252"},
        {"query", "/dl/setup.exe?v=1.4 b|c", "/dl/setup.exe?v=1.4%20b%7Cc"},
        {"fragment not sent", "/dl/setup.exe#x", "/dl/setup.exe"},
        {"redirect, relative", "/dl/{nuevo} 1.4%2B", "/dl/%7Bnuevo%7D%201.4%2B", true},
        {"redirect, absolute", "", "/dl/a%7Cb%20%C3%B1%25", true},
    };
    options.MaxRedirects = 5;
    for (Case& c : cases) {
        server.ClearRequests();
        std::string first = c.address;
        if (c.redirect) {
            std::string location = c.address.empty() ? server.Url("/dl/a|b ñ%") : c.address;
            server.Route("/mudado", {302, "text/plain", "", {{"Location", location}}});
            first = "/mudado";
        }
        client.Get(server.Url(first), options);
        std::vector<KiroRequest> requests = server.Requests();
        ASSERT_EQ(requests.size(), c.redirect ? 2u : 1u) << c.what;
        EXPECT_EQ(requests.back().Target, c.received) << c.what;
    }
}

TEST_F(HttpClientTest, LoopbackOnlyInTests) {
    server.Route("/away", {302, "text/plain", "", {{"Location", "http://update.example.invalid/x"}}});
    options.MaxRedirects = 5;
    for (const std::string& url :
         {std::string("http://update.example.invalid/x"), std::string("http://10.0.0.1/x"), server.Url("/away")}) {
        auto [message, code] = Failure([&] { client.Get(url, options); });
        EXPECT_EQ(code, THttpClient::RefusedAddressCode) << url;
        EXPECT_EQ(message.rfind("Conexión no permitida en este entorno: ", 0), 0u) << message;
    }
    EXPECT_EQ(Failure([] { THttpClient::Connect("http", "localhost", 80, 100, false); }).second,
              THttpClient::RefusedAddressCode);
}

TEST_F(HttpClientTest, LoopbackGoesStraightToTheServerWhateverProxyIsSet) {
    // The variables a company machine sets, all pointed at a loopback port: a
    // listener posing as a proxy, which counts whoever comes, or nobody.
    const char* const names[] = {"http_proxy", "https_proxy", "ALL_PROXY", "HTTP_PROXY", "HTTPS_PROXY"};
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* n : names) {
        const char* v = std::getenv(n);
        saved.push_back({n, v ? std::optional<std::string>(v) : std::nullopt});
    }
    struct Restore {
        std::vector<Saved>& saved;
        ~Restore() {
            for (const Saved& s : saved) {
                if (s.value) ::setenv(s.name.c_str(), s.value->c_str(), 1);
                else ::unsetenv(s.name.c_str());
            }
        }
    } restore{saved};

    RawTestServer posing({{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nproxy"}});
    const std::string posingAddress = posing.Url("");
    const std::string deadAddress = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort());
    server.Route("/a", {200, "text/plain", "directo"});
    KiroTestServer tls(true);
    tls.Route("/a", {200, "text/plain", "seguro"});
    for (const std::string& proxy : {posingAddress, deadAddress}) {
        for (const char* n : names) ::setenv(n, proxy.c_str(), 1);
        server.ClearRequests();
        tls.ClearRequests();
        EXPECT_EQ(client.Get(server.Url("/a"), options).Body, "directo") << proxy;
        EXPECT_EQ(server.Count("/a"), 1) << proxy;
        options.VerifyTls = false;
        EXPECT_EQ(client.Get(tls.Url("/a"), options).Body, "seguro") << proxy;
        EXPECT_EQ(tls.Count("/a"), 1) << proxy;
        options.VerifyTls = true;
        EXPECT_NO_THROW(THttpClient::Connect("http", "127.0.0.1", server.Port(), 5000, false)) << proxy;
    }
    EXPECT_EQ(posing.Connections(), 0);
}

TEST_F(HttpClientTest, TransferFailuresInSpanish) {
    int port = UnusedLoopbackPort();
    auto refused = Failure([&] { client.Get("http://127.0.0.1:" + std::to_string(port) + "/", options); });
    EXPECT_EQ(refused.first, "No se puede conectar con 127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(refused.second, 7);

    server.Route("/slow", {200, "text/plain", "x", {}, 2000});
    options.TotalTimeoutMs = 200;
    auto start = Clock::now();
    EXPECT_EQ(Failure([&] { client.Get(server.Url("/slow"), options); }).first, "Tiempo de espera agotado");
    EXPECT_LT(MsSince(start), 1000);

    EXPECT_EQ(Failure([&] { client.Get("ftp://127.0.0.1/x", options); }).first,
              "Dirección no válida: ftp://127.0.0.1/x");
}

TEST_F(HttpClientTest, SizeCapDeclaredOrReceived) {
    options.MaxBytes = 1000;
    options.TooLargeMessage = "Demasiado";
    server.Route("/big", {200, "text/plain", std::string(1001, 'b')});
    EXPECT_EQ(Failure([&] { client.Get(server.Url("/big"), options); }),
              std::make_pair(std::string("Demasiado"), THttpClient::TooLargeCode));
    server.Route("/drip", {200, "text/plain", std::string(1600, 'd'), {}, 0, 400});  // chunked, no length
    EXPECT_EQ(Failure([&] { client.Get(server.Url("/drip"), options); }).first, "Demasiado");
    server.Route("/exact", {200, "text/plain", std::string(1000, 'e')});
    EXPECT_EQ(client.Get(server.Url("/exact"), options).Body.size(), 1000u);
}

TEST_F(HttpClientTest, WorkEventsAndPump) {
    server.Route("/drip", {200, "application/octet-stream", std::string(3000, 'z'), {}, 0, 300, 30});
    std::vector<std::int64_t> begins, works;
    int ends = 0, pumps = 0;
    long longestGap = 0;
    auto last = Clock::now();
    client.OnWorkBegin = [&](std::int64_t n) { begins.push_back(n); };
    client.OnWork = [&](std::int64_t n) { works.push_back(n); };
    client.OnWorkEnd = [&] { ++ends; };
    options.Pump = [&] {
        longestGap = std::max(longestGap, MsSince(last));
        last = Clock::now();
        ++pumps;
    };
    THttpResponse r = client.Get(server.Url("/drip"), options);
    EXPECT_EQ(r.Body.size(), 3000u);
    EXPECT_EQ(begins, std::vector<std::int64_t>{-1});
    ASSERT_FALSE(works.empty());
    EXPECT_EQ(works.back(), 3000);
    EXPECT_TRUE(std::is_sorted(works.begin(), works.end()));
    EXPECT_EQ(ends, 1);
    EXPECT_GT(pumps, 3);
    EXPECT_LT(longestGap, 150);

    begins.clear();
    server.Route("/sized", {200, "text/plain", "12345"});
    client.Get(server.Url("/sized"), options);
    EXPECT_EQ(begins, std::vector<std::int64_t>{5});
    EXPECT_EQ(ends, 2);
}

TEST_F(HttpClientTest, CancelEndsTheTransferQuickly) {
    server.Route("/drip", {200, "application/octet-stream", std::string(10000, 'z'), {}, 0, 100, 50});
    auto start = Clock::now();
    Clock::time_point cancelled;
    int ends = 0;
    client.OnWorkEnd = [&] { ++ends; };
    options.Pump = [&] {
        if (MsSince(start) > 200 && cancelled == Clock::time_point()) {
            cancelled = Clock::now();
            client.Cancel();
        }
    };
    auto [message, code] = Failure([&] { client.Get(server.Url("/drip"), options); });
    EXPECT_EQ(code, THttpClient::CancelledCode);
    EXPECT_LT(MsSince(cancelled), 100);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(client.Connected());
}

TEST_F(HttpClientTest, BrokenRepliesAreNeverWhole) {
    struct Case {
        const char* what;
        RawTestServer::Script script;
        std::string message;
    } cases[] = {
        {"length above the body",
         {{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", std::string(40, 'x')}},
         "La conexión se cerró antes de recibir la respuesta completa"},
        {"bad chunk",
         {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "5\r\nhello\r\nZZ\r\nxx\r\n0\r\n\r\n"}},
         "Error de comunicación con 127.0.0.1"},
        {"chunks cut off",
         {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "5\r\nhello\r\n"}},
         "La conexión se cerró antes de recibir la respuesta completa"},
        {"no length, closed",
         {{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", "some bytes"}},
         "La respuesta del servidor no indica su tamaño y puede estar incompleta"},
        {"nothing at all", {{""}}, "El servidor cerró la conexión sin responder"},
    };
    options.RequireDelimitedBody = true;
    for (auto& c : cases) {
        RawTestServer raw(c.script);
        EXPECT_EQ(Failure([&] { client.Get(raw.Url("/x"), options); }).first, c.message) << c.what;
    }
    // A length below the body: the declared length is the answer.
    RawTestServer shorter({{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef"}});
    EXPECT_EQ(client.Get(shorter.Url("/x"), options).Body, "abc");
}

TEST_F(HttpClientTest, StallLimit) {
    RawTestServer raw({{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", "part"}, 0, 3000});
    options.StallTimeoutMs = 300;
    auto start = Clock::now();
    EXPECT_EQ(Failure([&] { client.Get(raw.Url("/x"), options); }).first, "Tiempo de espera agotado");
    EXPECT_LT(MsSince(start), 1500);
}

TEST(HttpClientTls, CheckedOrNot) {
    ::setenv("PLANORA_NETWORK", "loopback", 1);
    KiroTestServer server(true);
    server.Route("/a", {200, "text/plain", "seguro"});
    THttpClient client;
    THttpOptions options;
    options.VerifyTls = false;
    EXPECT_EQ(client.Get(server.Url("/a"), options).Body, "seguro");
    options.VerifyTls = true;
    EXPECT_EQ(Failure([&] { client.Get(server.Url("/a"), options); }).first,
              "No se puede establecer una conexión segura con 127.0.0.1");
}
