#pragma once
// Where a benchmark's processor time went, thread by thread, read from /proc/self/task.
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string>

// The processor time of each thread of the process so far, in microseconds, by name and id.
inline std::map<std::string, long> threadTimes() {
    std::map<std::string, long> result;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return result;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const std::string task = std::string("/proc/self/task/") + e->d_name;
        std::ifstream comm(task + "/comm");
        std::string name;
        std::getline(comm, name);
        std::ifstream schedstat(task + "/schedstat");
        long nanoseconds = 0;
        schedstat >> nanoseconds;
        result[name + " " + e->d_name] = nanoseconds / 1000;
    }
    closedir(dir);
    return result;
}

// Where the time went since `before`, thread by thread: which part of the output stack costs what.
// Given the wall time it took, each share of one core as well.
inline void printThreadTimes(const std::map<std::string, long>& before, double wallSeconds = 0) {
    for (const auto& [name, microseconds] : threadTimes()) {
        const auto found = before.find(name);
        const long spent = microseconds - (found == before.end() ? 0 : found->second);
        if (spent <= 0) continue;
        if (wallSeconds > 0)
            std::printf("        thread %s: %.2f%%\n", name.c_str(), spent / 1e4 / wallSeconds);
        else
            std::printf("    thread %s: %.1f ms\n", name.c_str(), spent / 1000.0);
    }
}
