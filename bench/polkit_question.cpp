/*
 * Asks polkit, without interaction, whether the holder of a unique bus name may perform one
 * action. The constructor gets the authority once and blocks while it does so. Each ask() then
 * sends an asynchronous check that carries its callback on the heap. on_checked finishes that
 * check on the main loop and calls the callback once.
 */
#include "polkit_question.h"

#include <polkit/polkit.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace baseline {

namespace {

void on_checked(GObject *source, GAsyncResult *result, gpointer data) {
    // Takes back ownership of the callback that ask() allocated, so it is freed however the check
    // ended.
    std::unique_ptr<PolkitQuestion::Answer> answer(static_cast<PolkitQuestion::Answer *>(data));
    kesa::ErrorSlot error;
    kesa::ObjectOwner<PolkitAuthorizationResult> checked(
        polkit_authority_check_authorization_finish(POLKIT_AUTHORITY(source), result, error.out()));
    // A null result means the check itself failed. It is treated as a refusal, with polkit's
    // reason printed first.
    if (!checked) {
        std::fprintf(stderr, "kesa-bench-baseline: polkit did not answer (%s)\n", error->message);
    }
    (*answer)(checked && polkit_authorization_result_get_is_authorized(checked.get()));
}

} // namespace

PolkitQuestion::PolkitQuestion(std::string action) : action_(std::move(action)) {
    kesa::ErrorSlot error;
    authority_.reset(G_OBJECT(polkit_authority_get_sync(nullptr, error.out())));
    if (!authority_) {
        throw std::runtime_error(std::string("cannot reach polkit: ") + error->message);
    }
}

void PolkitQuestion::ask(const char *bus_name, Answer answer) {
    kesa::ObjectOwner<PolkitSubject> subject(polkit_system_bus_name_new(bus_name));
    polkit_authority_check_authorization(
        POLKIT_AUTHORITY(authority_.get()), subject.get(), action_.c_str(), nullptr,
        POLKIT_CHECK_AUTHORIZATION_FLAGS_NONE, nullptr, on_checked, new Answer(std::move(answer)));
}

} // namespace baseline
