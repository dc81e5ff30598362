// A whole deployment (archive, digest, Meta.db) of a conference with 100 MiB of floorplan images, against
// `zip -6` of the same files followed by `md5sum` of that archive, side by side in the same run.
//
// usage: bench_deploy [repetitions] [directory for the files]
// Half the images are noise (as compressed JPEG data is), half compress well (as flat PNG plans do). After one
// warm-up each, both run in alternation; the program prints every time, the medians and
// ratio = deployment time / (zip + md5sum) time, and exits 1 when the ratio is above 1.2 or a run fails.
#include "Building.h"
#include "ConferenceDB.h"
#include "Server/ServerDeployment.h"

#include "BenchTiming.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using bench::Median;
using bench::Clock;

constexpr int kImages = 50;
constexpr int kImageSize = 2 << 20; // 50 x 2 MiB = 100 MiB

QByteArray Image(int i)
{
    QByteArray b(kImageSize, '\0');
    uint64_t x = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(i + 1);
    for (char& c : b) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // Odd images: few distinct bytes in long runs, like a plan drawn in a handful of colours.
        c = static_cast<char>(i % 2 ? ((x >> 60) < 14 ? 0xFF : static_cast<unsigned>(x >> 61)) : (x >> 56));
    }
    return b;
}

bool WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

} // namespace

int main(int argc, char** argv)
{
    int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const QString base =
        QString::fromLocal8Bit(argc > 2 ? argv[2] : "/tmp") + QStringLiteral("/bench_deploy_%1").arg(::getpid());
    const QString dbDir = base + "/db", ours = base + "/ours", theirs = base + "/theirs";
    if (!QDir().mkpath(dbDir) || !QDir().mkpath(ours) || !QDir().mkpath(theirs)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(base));
        return 2;
    }

    ConferenceDB db;
    db.m_Name = "Benchmark Conference";
    std::vector<Floorplan> plans;
    QString fileArgs = "Conference.db";
    for (int i = 0; i < kImages; ++i) {
        std::string name = "plan" + std::to_string(i) + (i % 2 ? ".png" : ".jpg");
        plans.emplace_back("Floor " + std::to_string(i), name, 1.0f);
        fileArgs += " " + QString::fromStdString(name);
        if (!WriteAll(dbDir + "/" + QString::fromStdString(name), Image(i))) {
            std::fprintf(stderr, "cannot write the images\n");
            return 2;
        }
    }
    Building hall("Hall", {0, 0}, plans);
    db.m_Buildings.AddEntry(hall);
    const QString dbFile = dbDir + "/conf.db";
    // zip names the database entry as deployment does.
    if (!db.SerializeFile(dbFile.toStdString()) || !QFile::copy(dbFile, dbDir + "/Conference.db")) {
        std::fprintf(stderr, "cannot write the database\n");
        return 2;
    }
    const std::string zipCmd = ("cd '" + dbDir + "' && rm -f '" + theirs + "/conf.zip' && zip -6 -q -X '" + theirs +
                                "/conf.zip' " + fileArgs + " && md5sum '" + theirs + "/conf.zip' > /dev/null")
                                   .toStdString();

    auto runOurs = [&] { return Deploy(db, dbFile, QString(), ours).Succeeded(); };
    auto runTheirs = [&] { return std::system(zipCmd.c_str()) == 0; };
    if (!runOurs() || !runTheirs()) {
        std::fprintf(stderr, "warm-up failed (is zip installed?)\n");
        return 1;
    }
    std::printf("images: %d x %d MiB; archive: ours %lld bytes, zip -6 %lld bytes\n", kImages, kImageSize >> 20,
                QFileInfo(ours + "/conf.zip").size(), QFileInfo(theirs + "/conf.zip").size());

    std::vector<double> tOurs, tTheirs;
    for (int r = 0; r < reps; ++r) {
        auto t0 = Clock::now();
        bool a = runOurs();
        auto t1 = Clock::now();
        bool b = runTheirs();
        auto t2 = Clock::now();
        if (!a || !b) {
            std::fprintf(stderr, "run %d failed\n", r + 1);
            return 1;
        }
        tOurs.push_back(Seconds(t0, t1));
        tTheirs.push_back(Seconds(t1, t2));
        std::printf("rep %d: deploy %.3f s, zip -6 + md5sum %.3f s\n", r + 1, tOurs.back(), tTheirs.back());
    }
    QDir(base).removeRecursively();

    double mOurs = Median(tOurs), mTheirs = Median(tTheirs);
    double ratio = mOurs / mTheirs;
    std::printf("median deploy:          %.3f s\n", mOurs);
    std::printf("median zip -6 + md5sum: %.3f s\n", mTheirs);
    std::printf("ratio deploy / (zip -6 + md5sum): %.3f (goal <= 1.2): %s\n", ratio, ratio <= 1.2 ? "met" : "NOT met");
    return ratio <= 1.2 ? 0 : 1;
}
