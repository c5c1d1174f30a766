// Manifest comparison benchmark (run through manifest_compare.sh).
//
// Times the four comparisons of a server and a local manifest on inputs that
// grow tenfold, in the same run, and prints how each grows: about 10 for
// linear work, about 100 for quadratic. Then names repeated on both sides,
// where the work is the number of pairs of equal names: the time per pair
// should stay flat as the pairs grow.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "launcher/launcher.h"
#include "manifest/manifest.h"
#include "updater/updater.h"

namespace nivra {
namespace {

constexpr int kRounds = 7;

// A sink the optimiser cannot see through, so no timed call is dropped.
volatile std::size_t g_sink;

template <typename Run>
double MedianMs(Run&& run)
{
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::string Line(std::size_t name, int version)
{
    return "Bible" + std::to_string(name) + ".zip=2024." + std::to_string(version) + "*bdata\\";
}

struct Manifests {
    ManifestEntries server;
    ManifestEntries local;
    ManifestLines localLines;
    std::string packageLine;  // a server line whose name the local copy lists
};

Manifests Parsed(const ManifestLines& serverLines, ManifestLines localLines, std::string packageLine)
{
    Manifests m{ParseManifest(serverLines), {}, std::move(localLines), std::move(packageLine)};
    m.local = ParseManifest(m.localLines);
    return m;
}

// Mostly the same names on both sides: 9 in 10 server names are also local,
// and one shared name in 10 has another version. The local copy lists its
// names in another order, as an older copy that was edited would.
Manifests DistinctNames(std::size_t lines)
{
    ManifestLines server, local;
    for (std::size_t i = 0; i < lines; ++i) {
        server.push_back(Line(i, 2));
        if (i % 10 != 9) local.push_back(Line(i, i % 10 == 0 ? 1 : 2));
    }
    for (std::size_t i = lines; local.size() < lines; ++i) local.push_back(Line(i, 1));
    std::shuffle(local.begin(), local.end(), std::mt19937(7));
    return Parsed(server, std::move(local), Line(lines / 2, 3));
}

// Every name `repeat` times on each side: lines / repeat names, so there are
// lines * repeat pairs of equal names. Only a name's last local entry has
// another version, so the flagging looks at every local entry of the name.
Manifests RepeatedNames(std::size_t lines, std::size_t repeat)
{
    ManifestLines server, local;
    for (std::size_t i = 0; i < lines; ++i) {
        server.push_back(Line(i % (lines / repeat), 2));
        local.push_back(Line(i % (lines / repeat), i + lines / repeat >= lines ? 1 : 2));
    }
    return Parsed(server, std::move(local), Line(0, 3));
}

struct Comparison {
    const char* name;
    bool visitsPairs;  // false: one lookup, whatever the pairs
    double (*time)(Manifests&);
};

const Comparison kComparisons[] = {
    {"CountChangedEntries", true,
     [](Manifests& m) { return MedianMs([&] { g_sink = CountChangedEntries(m.server, m.local); }); }},
    {"FlagChangedEntries", true,
     [](Manifests& m) { return MedianMs([&] { g_sink = FlagChangedEntries(m.server, &m.local); }); }},
    // The contents check's pairing; the statements it runs for each pair are left out.
    {"contents check pairing", true,
     [](Manifests& m) {
         return MedianMs([&] {
             ForEachSameFilePair(m.server, m.local,
                                 [](const TFileVersion& s, const TFileVersion& l) { g_sink = VersionDiffers(s, l); });
         });
     }},
    {"RecordPackageLine", false,
     [](Manifests& m) { return MedianMs([&] { g_sink = RecordPackageLine(m.localLines, m.packageLine).size(); }); }},
};

// Three sizes, each ten times the one before. Each step also outgrows more
// of the processor's caches, the first step most, so that every lookup costs
// more: linear work shows somewhat above 10 here, quadratic work about 100.
void GrowthWithLines(const std::size_t (&sizes)[3])
{
    Manifests m[] = {DistinctNames(sizes[0]), DistinctNames(sizes[1]), DistinctNames(sizes[2])};
    std::printf("Distinct names, n x n lines, median of %d rounds; ratio: time at 10 n against n"
                " (~10 linear, ~100 quadratic)\n", kRounds);
    std::printf("  %-24s %11zu n %11zu n %8s %11zu n %8s\n", "", sizes[0], sizes[1], "ratio", sizes[2], "ratio");
    for (const auto& c : kComparisons) {
        const double t0 = c.time(m[0]), t1 = c.time(m[1]), t2 = c.time(m[2]);
        std::printf("  %-24s %10.2f ms %10.2f ms %8.1f %10.2f ms %8.1f\n", c.name, t0, t1, t1 / t0, t2, t2 / t1);
    }
}

void GrowthWithPairs(std::size_t lines, std::size_t fewer, std::size_t more)
{
    Manifests a = RepeatedNames(lines, fewer), b = RepeatedNames(lines, more);
    const double pairsA = double(lines) * fewer, pairsB = double(lines) * more;
    std::printf("\nRepeated names, %zu x %zu lines, median of %d rounds; ratio: time per pair with each name %zu times"
                " against %zu times (~1 when bounded by the pairs)\n",
                lines, lines, kRounds, more, fewer);
    std::printf("  %-24s %9.0f pairs %21.0f pairs %21s\n", "", pairsA, pairsB, "ratio");
    for (const auto& c : kComparisons) {
        if (!c.visitsPairs) continue;
        const double ta = c.time(a), tb = c.time(b);
        std::printf("  %-24s %8.2f ms %5.1f ns/pair %8.2f ms %5.1f ns/pair %6.2f\n", c.name, ta, ta * 1e6 / pairsA, tb,
                    tb * 1e6 / pairsB, (tb / pairsB) / (ta / pairsA));
    }
}

}  // namespace
}  // namespace nivra

int main()
{
    nivra::GrowthWithLines({10'000, 100'000, 1'000'000});
    nivra::GrowthWithPairs(100'000, 10, 100);
}
