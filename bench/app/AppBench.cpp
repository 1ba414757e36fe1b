// Helpers on the per-frame paths of the pages: coordinate texts, horizontal coordinates, the
// request log line, and the JSON answers of the server client.
#include <benchmark/benchmark.h>

#include "app/base/Global.h"
#include "app/base/LoginURL.h"

namespace {

// Each benchmark times one call and hands its result to DoNotOptimize, which stops the compiler
// from dropping the work. The coordinate benchmarks nudge the right ascension after every call,
// while the URL and JSON ones build their input once before the loop, so only the call itself is
// timed.
void BM_RaDecToString(benchmark::State& state) {
    float ra = 5.5f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Global::RaDecToString(ra, -16.7161f));
        // A float near 5.5 moves in steps of about 4.8e-7, so adding 1e-4 does give the next call
        // a different value.
        ra += 1e-4f;
    }
}
BENCHMARK(BM_RaDecToString);

void BM_GetAzAltHa(benchmark::State& state) {
    const DateTime t = DateTime::Make(2026, 12, 30, 14, 0);
    double ra = 6.75;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Global::GetAzAltHa(116.38, 39.9, ra, -16.716, t));
        // A million iterations move this by one hour, from 6.75 to 7.75.
        ra += 1e-6;
    }
}
BENCHMARK(BM_GetAzAltHa);

void BM_GetFullUrl(benchmark::State& state) {
    const std::string body =
        "mobile=13800138000&captcha=123456&uid=4321&deviceCode=0123456789abcdef0123456789abcdef"
        "&app_channel=huawei&versioncode=21&app_version=2.1.0";
    for (auto _ : state)
        benchmark::DoNotOptimize(
            VorelWebRequestExtensions::GetFullUrl("POST", "https://h/celvane/login", body));
}
BENCHMARK(BM_GetFullUrl);

void BM_ParseStarSystem(benchmark::State& state) {
    const std::string text =
        R"({"code":0,"msg":"ok","data":{"privateAgreementUrl":"https://a/p","userAgreementUrl":"https://a/u",
        "aboutUsUrl":"https://a/about","contactUrl":"https://a/c","nameStarUrl":"https://a/n","shippAddUrl":"https://a/s",
        "baiKeUrl":"https://a/b","openLogin":1,"weather":2,"tagDetailUrl":"https://a/t","starUpdateVersion":12,
        "shieldGpu":["Mali-400","Adreno 305","PowerVR SGX544"]}})";
    for (auto _ : state) benchmark::DoNotOptimize(LoginURL::ParseStarSystem(text));
}
BENCHMARK(BM_ParseStarSystem);

}  // namespace
