// Reading the rules of a settings file: time per rule for a file of 1,000
// rules and one of 100,000 (beyond the bound pelnora keeps, which the
// benchmark lifts). The first is the baseline of the second: reading is
// linear when both take the same time per rule.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings/XMLIniFiles.h"
#include "rules/Rules.h"
#include "rules/Wildcard.h"

namespace pelnora {
namespace {

namespace fs = std::filesystem;

// A settings file holding n rules, each with a comment before it, as a
// hand-edited file might; made once per size.
fs::path RulesFile(std::size_t n) {
    const fs::path file =
        fs::temp_directory_path() / ("pelnora-rules-bench-" + std::to_string(n) + ".xml");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n\t<Rules>\n";
    for (std::size_t i = 0; i < n; ++i) {
        out << "\t\t<!-- rule " << i << " -->\n\t\t<Rule>\n\t\t\t<Exe>program" << i
            << ".exe</Exe>\n\t\t\t<Title>* - Window " << i
            << "</Title>\n\t\t\t<Action>Ignore</Action>\n\t\t</Rule>\n";
    }
    out << "\t</Rules>\n</root>\n";
    return file;
}

// Arg: the number of rules. The file is loaded and its rules read, as at
// every change of the file.
void BM_ReadRules(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const fs::path file = RulesFile(n);
    for (auto _ : state) {
        settings::TXMLIniFile ini(file.wstring());
        const rules::RuleSet rules = rules::ReadRules(ini, n);
        if (rules.rules.size() != n) state.SkipWithError("rules missing");
        benchmark::DoNotOptimize(rules.rules.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::error_code ignored;
    fs::remove(file, ignored);
}

BENCHMARK(BM_ReadRules)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The worst a window's title can cost the rules: 20 Title patterns of 1,000
// characters against a title of 32,767 (the longest a window has), each
// pattern one that a matcher returning to its last star would try at every
// place. Target: under 10 ms for the 20.
void BM_MatchLongPatternsAgainstTheLongestTitle(benchmark::State& state) {
    const std::wstring title(32767, L'a');
    std::vector<std::wstring> patterns;
    for (int i = 0; i < 20; ++i) {
        std::wstring pattern = L"*" + std::wstring(997, L'a') + L"b*";
        if (i % 2 == 1) pattern = std::wstring(499, L'a') + L"*" + std::wstring(499, L'a') + L"b";
        patterns.push_back(std::move(pattern));
    }
    for (auto _ : state) {
        int matches = 0;
        for (const std::wstring& pattern : patterns)
            matches += rules::WildcardMatch(pattern, title);
        if (matches != 0) state.SkipWithError("a pattern matched");
    }
}

BENCHMARK(BM_MatchLongPatternsAgainstTheLongestTitle)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pelnora
