#include "runtime/datafiles.h"
#include "runtime/textids.h"
#include "runtime/zemcommands.h"

namespace {

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string trimmed(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

void Runtime::inputstr(std::string& destination, uint8_t mode) {
    if (mode == 0 || mode == 2) inputbuffer_.clear();

    if (inputbuffer_.empty()) {
        if (mode != 0) printstr(text(txt::inputtitle), sepnewline);
        if (auto line = hooks_.inputDialog->askLine()) {
            inputbuffer_ = trimmed(*line);
            if (!inputbuffer_.empty() && inputbuffer_.front() == ',') {
                inputbuffer_.erase(0, 1);
                destination.clear();
                return;
            }
        }
    }
    if (inputbuffer_.empty()) return;

    if (inputbuffer_.front() == ',') inputbuffer_.erase(0, 1);
    inputbuffer_ = trimmed(inputbuffer_);

    std::string value;
    if (!inputbuffer_.empty() && inputbuffer_.front() == '"') {
        const size_t close = inputbuffer_.find('"', 1);
        if (close != std::string::npos) {
            value = inputbuffer_.substr(1, close - 1);
            inputbuffer_ = trimmed(inputbuffer_.substr(close + 1));
        } else {
            value = inputbuffer_.substr(1);
            inputbuffer_.clear();
        }
    } else if (const size_t comma = inputbuffer_.find(','); comma != std::string::npos) {
        value = inputbuffer_.substr(0, comma);
        inputbuffer_ = trimmed(inputbuffer_.substr(comma + 1));
    } else {
        value.swap(inputbuffer_);
        inputbuffer_.clear();
    }
    destination = value;
}

void Runtime::opendatafile() {
    std::error_code ec;
    if (std::filesystem::exists(datapath(), ec)) datafile_.open(datapath());
}

void Runtime::closedatafile() {
    datafile_.close();
}

void Runtime::requiredatafile() {
    std::error_code ec;
    if (!std::filesystem::exists(datapath(), ec)) endProcess(text(txt::filenotfound) + " data.dta");
    // A data file that appeared only after the run started was never opened.
    if (!datafile_.isOpen()) throw RuntimeError("I/O error 103");
}

double Runtime::readnum() {
    requiredatafile();
    const std::string item = datafile_.nextItem();
    double value = 0;
    if (!parseDataNumber(item, value))
        throw RuntimeError("'" + printableExcerpt(item) + "' is not a valid floating point value");
    return value;
}

void Runtime::restoredata() {
    std::error_code ec;
    if (!std::filesystem::exists(datapath(), ec)) endProcess(text(txt::filenotfound) + " data.dta");
    datafile_.open(datapath());
}
