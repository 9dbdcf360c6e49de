// Lines of the browser host about a webview's page (browser mode only): script
// results, screencast frames, the page's own source changes, and the test's
// probes and crashes sent on to the page.
#include "standin_objects.h"
#include "verbs/verb_table.h"

#include <cstdlib>

namespace standin {
namespace {

void script_done(WebviewImpl& webview, const Fields& line) {
    const auto hr = static_cast<HRESULT>(
        std::strtoul(field_at(line, 3).value_or("0x80004005").c_str(), nullptr, 0));
    webview.page()->script_done(field_at(line, 2).value_or(""), hr,
                                field_at(line, 4) ? text_at(line, 4) : L"null");
}

void frame(WebviewImpl& webview, const Fields& line) {
    if (const auto png = field_at(line, 2)) webview.page()->show_frame(*png);
}

void source(WebviewImpl& webview, const Fields& line) {
    webview.set_source(text_at(line, 2));
}

void probe(WebviewImpl& webview, const Fields& line) {
    webview.page()->probe(field_at(line, 2).value_or("null"));
}

void crash(WebviewImpl& webview, const Fields&) {
    webview.page()->send("crash");
}

const VerbRegistration registrations[] = {
    {"script-done", script_done, VerbNeeds::page},
    {"frame", frame, VerbNeeds::page},
    {"source", source, VerbNeeds::page},
    {"probe", probe, VerbNeeds::page},
    {"crash", crash, VerbNeeds::page},
};

} // namespace
} // namespace standin
