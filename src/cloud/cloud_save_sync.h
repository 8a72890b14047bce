#pragma once
// Keeping the account's cloud save slot and the save on the device in step. The cloud sync node
// reads the slot after every sign-in, compares it with the local save and either settles, uploads
// or installs the cloud save; afterwards it uploads when progress changes, on important events,
// every few minutes and when the app leaves the foreground. Writes name the cloud checksum they
// expect to replace, so two devices on one account never overwrite each other blindly: a mismatch
// sends the node back to reading.
//
// The node's handlers live in cloud_save_sync.cpp as members of `CloudSync`; this header holds the
// upload timing, which is plain state driven by the frame time, and the signatures the progress and
// look polls compare. Main thread only.

#include "base/json.h"

#include <string>
#include <string_view>

namespace cloud_save_sync {

// Seconds: the shortest wait before an important upload, the spacing of routine uploads after the
// first of the run, the periodic upload, the least age of the last upload for a background upload,
// and the wait before a failed read or upload is repeated.
inline constexpr double DEBOUNCE = 4.0;
inline constexpr double ROUTINE_GAP = 120.0;
inline constexpr double PERIODIC = 300.0;
inline constexpr double PAUSE_GAP = 30.0;
inline constexpr double RETRY = 60.0;
// Seconds between two progress polls.
inline constexpr double POLL = 1.0;

// "progress", "card" and "board": reasons that are spaced out once an upload went through.
bool routine_reason(std::string_view reason);
// Whether going to the background should upload.
bool pause_upload_due(bool uploaded_once, double since_upload, bool urgent);

// "rank:stage:level" of a saved state, and its look: worn garb, equipped weapon, portrait frame and
// look weapon joined by "|".
std::string progress_signature(const Dict &state);
std::string look_signature(const Dict &state);

// When uploads go out. Lives for one run; every timer starts cleared.
class Uploads {
public:
    // A change that may not be in the cloud yet; an important one also starts a countdown.
    void request(std::string_view reason, bool important);
    // The frame's time while the sync is ready: true when an upload is due now (periodic, or a
    // countdown ran out with a change waiting).
    bool advance(double dt);
    bool pause_due() const { return pause_upload_due(uploaded_once_, since_upload_, urgent_); }

    // An upload is being built: the waiting change, the countdown and the urgency are taken by it.
    void begin();
    // The cloud took the upload.
    void succeeded();
    // The upload failed (not a conflict): it is tried again after `RETRY`. True at the second
    // failure in a row, when the node should read the cloud again instead.
    bool failed();
    void mark_pending() { pending_ = true; }
    void clear_pending() { pending_ = false; }

    bool pending() const { return pending_; }
    bool urgent() const { return urgent_; }
    bool uploaded_once() const { return uploaded_once_; }
    double since_upload() const { return since_upload_; }
    // Seconds left of the countdown; negative when none runs.
    double countdown() const { return debounce_; }
    int failures() const { return write_fails_; }

private:
    bool pending_ = false;
    bool urgent_ = false;
    bool uploaded_once_ = false;
    double debounce_ = -1.0;
    double since_upload_ = 0.0;
    int write_fails_ = 0;
};

} // namespace cloud_save_sync
