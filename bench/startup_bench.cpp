// How soon the program's main window is there, and the memory it takes, beside a bare Qt window with a
// menu and a 24-line text box: each is started in turn on the X display, the time runs from the start of
// the process to the X server's report that its window is mapped, and the peak memory is the process's
// maximum resident size once it has settled. Run through `make bench`.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

int bareWindow(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle("bare - window");
    QMenu* program = window.menuBar()->addMenu("&Program");
    program->addAction("&Start");
    program->addAction("&Exit");
    window.menuBar()->addMenu("&Settings")->addAction("&Sounds");
    auto* text = new QPlainTextEdit(&window);
    text->setFont(QFont("Monospace"));
    QString lines;
    for (int i = 0; i < 24; ++i)
        lines += QString(80, ' ') + (i < 23 ? "\n" : "");
    text->setPlainText(lines);
    window.setCentralWidget(text);
    window.show();
    return application.exec();
}

struct Start {
    double milliseconds;
    long peakKib;
};

// Starts the command in the folder and waits for the X server to map a window of its; then lets it
// settle, ends it and reads its peak memory.
std::optional<Start> measure(xcb_connection_t* x, const std::vector<std::string>& command,
                             const std::string& folder) {
    // Events of earlier runs are dropped.
    while (xcb_generic_event_t* old = xcb_poll_for_event(x))
        free(old);
    const auto started = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        std::vector<char*> args;
        for (const auto& part : command)
            args.push_back(const_cast<char*>(part.c_str()));
        args.push_back(nullptr);
        const int quiet = ::open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execv(args[0], args.data());
        _exit(127);
    }
    std::optional<double> mapped;
    pollfd watch{xcb_get_file_descriptor(x), POLLIN, 0};
    while (!mapped) {
        const auto waited = Clock::now() - started;
        if (waited > std::chrono::seconds(20)) break;
        if (poll(&watch, 1, 100) < 0) break;
        while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect && !mapped)
                mapped = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            free(event);
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!mapped) return std::nullopt;
    return Start{*mapped, usage.ru_maxrss};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--bare") return bareWindow(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_bench <folder holding the program and its data> [runs]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int runs = argc > 2 ? std::max(3, std::atoi(argv[2])) : 10;
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::printf("no X display: start-up not measured\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    std::vector<double> bareTimes, ourTimes, bareMemory, ourMemory;
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return 1;
    self[length] = '\0';
    for (int i = 0; i < runs; ++i) {
        if (auto bare = measure(x, {self, "--bare"}, folder)) {
            bareTimes.push_back(bare->milliseconds);
            bareMemory.push_back(static_cast<double>(bare->peakKib));
        }
        if (auto ours = measure(x, {folder + "/kalvo"}, folder)) {
            ourTimes.push_back(ours->milliseconds);
            ourMemory.push_back(static_cast<double>(ours->peakKib));
        }
    }
    xcb_disconnect(x);
    if (bareTimes.empty() || ourTimes.empty()) {
        std::printf("a window never appeared: start-up not measured\n");
        return 1;
    }
    std::printf("start-up to the mapped main window, medians of %d interleaved runs (goal: at most 1.5x, "
                "memory 1.6x):\n",
                runs);
    std::printf("    bare Qt window with a menu and a 24-line text box: %.0f ms, peak %.1f MiB\n",
                median(bareTimes), median(bareMemory) / 1024);
    std::printf("    the program:                                       %.0f ms, peak %.1f MiB\n",
                median(ourTimes), median(ourMemory) / 1024);
    std::printf("    ratio: time %.2fx, memory %.2fx\n", median(ourTimes) / median(bareTimes),
                median(ourMemory) / median(bareMemory));
    return 0;
}
