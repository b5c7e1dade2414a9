#pragma once
// Where a benchmark's processor time went, thread by thread, read from /proc/self/task.
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string>

struct ThreadTime {
    long microseconds = 0; // on a processor so far
    long runs = 0;         // times it was put on a processor: its wake-ups, and its preemptions
};

// The processor time of each thread of the process so far, by name and id.
inline std::map<std::string, ThreadTime> threadTimes() {
    std::map<std::string, ThreadTime> result;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return result;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const std::string task = std::string("/proc/self/task/") + e->d_name;
        std::ifstream comm(task + "/comm");
        std::string name;
        std::getline(comm, name);
        std::ifstream schedstat(task + "/schedstat");
        long nanoseconds = 0, waited = 0, runs = 0;
        schedstat >> nanoseconds >> waited >> runs;
        result[name + " " + e->d_name] = {nanoseconds / 1000, runs};
    }
    closedir(dir);
    return result;
}

// Where the time went since `before`, thread by thread: which part of the output stack costs what.
// Given the wall time it took, each share of one core and how often it ran a second as well.
inline void printThreadTimes(const std::map<std::string, ThreadTime>& before, double wallSeconds = 0) {
    for (const auto& [name, now] : threadTimes()) {
        const auto found = before.find(name);
        const ThreadTime then = found == before.end() ? ThreadTime{} : found->second;
        const long spent = now.microseconds - then.microseconds;
        if (spent <= 0) continue;
        if (wallSeconds > 0)
            std::printf("        thread %s: %.2f%%, on a processor %.0f times a second\n", name.c_str(),
                        spent / 1e4 / wallSeconds, (now.runs - then.runs) / wallSeconds);
        else
            std::printf("    thread %s: %.1f ms\n", name.c_str(), spent / 1000.0);
    }
}
