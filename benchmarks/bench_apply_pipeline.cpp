// The work of applying a large profile, off the interface thread: the final configuration,
// its YAML text and the scrambled file content. Also compares our YAML writer with
// yaml-cpp's own emitter on the same tree.
//
//   karvo_bench_apply [--benchmark_filter=...]
//
// After the runs it prints the pipeline's CPU time and the writer ratio, and exits with 1
// when a target is missed.

#include <cstdio>
#include <map>
#include <string>

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <yaml-cpp/yaml.h>

#include "common/yaml.h"
#include "pipeline/config_encrypt.h"
#include "pipeline/real_profile.h"

using karvo::json::Json;

namespace {

constexpr int proxyCount = 5000;
constexpr int groupCount = 300;
constexpr int ruleCount = 50000;
constexpr int membersPerGroup = 50;

constexpr double pipelineTargetMs = 100.0;
constexpr double writerRatioTarget = 1.0;

std::string proxyName(int i)
{
    static const char* const regions[] = { "香港", "Japan", "Singapore", "US West", "Deutschland" };
    return std::string(regions[i % 5]) + " " + std::to_string(i / 5) + " | IEPL";
}

// A subscription profile as the core hands it back after parsing.
Json generatedProfile()
{
    Json profile = Json::object();
    profile["mixed-port"] = 7890;
    profile["allow-lan"] = false;
    profile["mode"] = "rule";
    profile["log-level"] = "info";
    profile["dns"] = Json::parse(R"({"enable":true,"ipv6":false,"enhanced-mode":"fake-ip",
        "nameserver":["https://doh.pub/dns-query","https://dns.alidns.com/dns-query"],
        "fallback":["tls://8.8.4.4"],"fake-ip-filter":["*.lan","+.local"]})");

    Json proxies = Json::array();
    for (int i = 0; i < proxyCount; ++i) {
        Json proxy = Json::object();
        proxy["name"] = proxyName(i);
        proxy["type"] = i % 3 == 0 ? "ss" : i % 3 == 1 ? "vmess" : "trojan";
        proxy["server"] = "node" + std::to_string(i) + ".example.net";
        proxy["port"] = 10000 + i;
        proxy["udp"] = true;
        if (i % 3 == 0) {
            proxy["cipher"] = "aes-256-gcm";
            proxy["password"] = "p@ss:word#" + std::to_string(i);
        } else if (i % 3 == 1) {
            proxy["uuid"] = "6a4f3b1c-2d5e-4f60-8a7b-" + std::to_string(100000000000 + i);
            proxy["alterId"] = 0;
            proxy["network"] = "ws";
            proxy["ws-opts"] = Json::parse(R"({"path":"/ray","headers":{"Host":"cdn.example.net"}})");
        } else {
            proxy["password"] = "trojan-" + std::to_string(i);
            proxy["sni"] = "sni.example.net";
            proxy["skip-cert-verify"] = false;
        }
        proxies.push_back(std::move(proxy));
    }
    profile["proxies"] = std::move(proxies);

    Json groups = Json::array();
    for (int g = 0; g < groupCount; ++g) {
        Json group = Json::object();
        group["name"] = g == 0 ? std::string("Auto") : "Group " + std::to_string(g);
        group["type"] = g % 4 == 0 ? "url-test" : "select";
        Json members = Json::array();
        for (int m = 0; m < membersPerGroup; ++m)
            members.push_back(proxyName((g * 17 + m * 101) % proxyCount));
        group["proxies"] = std::move(members);
        if (g % 4 == 0) {
            group["url"] = "https://www.gstatic.com/generate_204";
            group["interval"] = 300;
        }
        groups.push_back(std::move(group));
    }
    profile["proxy-groups"] = std::move(groups);

    profile["proxy-providers"] = Json::parse(R"({"extra":{"type":"http","url":"https://sub.example.net/extra?token=abc",
        "interval":3600,"path":"./extra.yaml","health-check":{"enable":true,"url":"https://www.gstatic.com/generate_204"}}})");
    profile["rule-providers"] = Json::parse(R"({"reject":{"type":"http","behavior":"domain",
        "url":"https://rules.example.net/reject.txt","path":"./ruleset/reject.yaml","interval":86400}})");

    static const char* const types[] = { "DOMAIN-SUFFIX", "DOMAIN", "DOMAIN-KEYWORD", "IP-CIDR", "GEOIP" };
    Json rules = Json::array();
    for (int r = 0; r < ruleCount - 1; ++r) {
        const int kind = r % 5;
        std::string content;
        switch (kind) {
        case 3:
            content = "10." + std::to_string((r / 256) % 256) + "." + std::to_string(r % 256) + ".0/24";
            break;
        case 4:
            content = "CN";
            break;
        default:
            content = "site" + std::to_string(r) + ".example.com";
        }
        std::string line
            = std::string(types[kind]) + "," + content + ",Group " + std::to_string(1 + r % (groupCount - 1));
        if (kind == 3)
            line += ",no-resolve";
        rules.push_back(std::move(line));
    }
    rules.push_back("MATCH,Auto");
    profile["rules"] = std::move(rules);
    return profile;
}

karvo::MakeRealProfileState generatedState()
{
    karvo::MakeRealProfileState state;
    state.profilesPath = QStringLiteral("/home/user/.local/share/Karvo/profiles");
    state.profileId = 390588376715104257;
    state.rawConfig = generatedProfile();
    state.realPatchConfig.hosts = { { QStringLiteral("router.lan"), QStringLiteral("192.168.1.1") },
        { QStringLiteral("dual.lan"), QStringLiteral("10.0.0.1, 10.0.0.2") } };
    state.addedRules = { karvo::Rule { 1, QStringLiteral("DOMAIN-SUFFIX,corp.example,DIRECT"), std::nullopt },
        karvo::Rule { 2, QStringLiteral("IP-CIDR,10.0.0.0/8,Match,no-resolve"), std::nullopt } };
    state.defaultUA = QStringLiteral("Trellan/v0.1.0 clash-verge Platform/macos");
    return state;
}

const karvo::MakeRealProfileState& sharedState()
{
    static const karvo::MakeRealProfileState state = generatedState();
    return state;
}

const Json& finalConfiguration()
{
    static const Json config = karvo::makeRealProfile(sharedState()).config;
    return config;
}

YAML::Node toNode(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        YAML::Node node(YAML::NodeType::Map);
        for (auto it = value.begin(); it != value.end(); ++it)
            node.force_insert(it.key(), toNode(it.value()));
        return node;
    }
    case Json::value_t::array: {
        YAML::Node node(YAML::NodeType::Sequence);
        for (const Json& item : value)
            node.push_back(toNode(item));
        return node;
    }
    case Json::value_t::string:
        return YAML::Node(value.get_ref<const std::string&>());
    case Json::value_t::boolean:
        return YAML::Node(value.get<bool>());
    case Json::value_t::number_integer:
        return YAML::Node(value.get<long long>());
    case Json::value_t::number_unsigned:
        return YAML::Node(value.get<unsigned long long>());
    case Json::value_t::number_float:
        return YAML::Node(value.get<double>());
    default:
        return YAML::Node(YAML::NodeType::Null);
    }
}

// The background job of an apply: the final configuration, its YAML text and the scrambled
// bytes of "config.yaml". The job owns its input (the core's parsed profile is moved into
// it), so each run gets a fresh copy, made outside the measured time.
QByteArray configFile(karvo::MakeRealProfileState input)
{
    return karvo::configFileBytes(karvo::makeRealProfile(std::move(input)).config);
}

void BM_ApplyPipeline(benchmark::State& state)
{
    const karvo::MakeRealProfileState& input = sharedState();
    qsizetype bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        karvo::MakeRealProfileState copy = input;
        state.ResumeTiming();
        const QByteArray scrambled = configFile(std::move(copy));
        bytes = scrambled.size();
        benchmark::DoNotOptimize(scrambled.constData());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ApplyPipeline)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ApplyPipelineAndWrite(benchmark::State& state)
{
    const karvo::MakeRealProfileState& input = sharedState();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.yaml"));
    for (auto _ : state) {
        state.PauseTiming();
        karvo::MakeRealProfileState copy = input;
        state.ResumeTiming();
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(configFile(std::move(copy))) < 0 || !file.commit()) {
            state.SkipWithError("cannot write the configuration file");
            break;
        }
    }
}
BENCHMARK(BM_ApplyPipelineAndWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FinalConfiguration(benchmark::State& state)
{
    const karvo::MakeRealProfileState& input = sharedState();
    for (auto _ : state) {
        state.PauseTiming();
        karvo::MakeRealProfileState copy = input;
        state.ResumeTiming();
        benchmark::DoNotOptimize(karvo::makeRealProfile(std::move(copy)).config.size());
    }
}
BENCHMARK(BM_FinalConfiguration)->Unit(benchmark::kMillisecond);

void BM_YamlWriter(benchmark::State& state)
{
    const Json& config = finalConfiguration();
    for (auto _ : state)
        benchmark::DoNotOptimize(karvo::yaml().encode(config).size());
}
BENCHMARK(BM_YamlWriter)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_YamlCppEmitter(benchmark::State& state)
{
    const YAML::Node tree = toNode(finalConfiguration());
    for (auto _ : state) {
        YAML::Emitter emitter;
        emitter.SetIndent(2);
        emitter.SetStringFormat(YAML::DoubleQuoted);
        emitter << tree;
        benchmark::DoNotOptimize(emitter.size());
    }
}
BENCHMARK(BM_YamlCppEmitter)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Scramble(benchmark::State& state)
{
    const std::string text = karvo::yaml().encode(finalConfiguration());
    for (auto _ : state)
        benchmark::DoNotOptimize(karvo::encryptConfigBytes(QByteArrayView(text.data(), qsizetype(text.size()))).size());
}
BENCHMARK(BM_Scramble)->Unit(benchmark::kMillisecond);

// Keeps the CPU time per iteration of every run for the summary.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> cpuMs;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                cpuMs[run.benchmark_name()]
                    = run.GetAdjustedCPUTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    std::printf("profile: %d proxies, %d groups, %d rules; final YAML %zu bytes\n", proxyCount, groupCount, ruleCount,
        karvo::yaml().encode(finalConfiguration()).size());

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bool met = true;
    const auto pipeline = reporter.cpuMs.find("BM_ApplyPipeline/min_time:2.000");
    if (pipeline != reporter.cpuMs.end()) {
        const bool ok = pipeline->second < pipelineTargetMs;
        met = met && ok;
        std::printf("apply pipeline: %.1f ms CPU on one core (target < %.0f ms): %s\n", pipeline->second,
            pipelineTargetMs, ok ? "met" : "MISSED");
    }
    const auto ours = reporter.cpuMs.find("BM_YamlWriter/min_time:2.000");
    const auto theirs = reporter.cpuMs.find("BM_YamlCppEmitter/min_time:2.000");
    if (ours != reporter.cpuMs.end() && theirs != reporter.cpuMs.end()) {
        const double ratio = ours->second / theirs->second;
        const bool ok = ratio <= writerRatioTarget;
        met = met && ok;
        std::printf("YAML writer / yaml-cpp emitter: %.1f ms / %.1f ms = %.3f (target <= %.1f): %s\n", ours->second,
            theirs->second, ratio, writerRatioTarget, ok ? "met" : "MISSED");
    }
    return met ? 0 : 1;
}
