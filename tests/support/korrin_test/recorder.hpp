/*
 * Each hook appends one entry to a log the test supplies, then runs an optional callback the test
 * may have set. Several components can write to one CallLog, so its entries show the order of
 * hooks across objects. The log is held by plain pointer and not owned, so it must outlive the
 * components, their OnDestroy included.
 */
#pragma once
// A component that records every hook call as "<name>.<Hook>", for lifecycle order tests.
#include <functional>
#include <string>
#include <vector>

#include "korrin/core/engine.hpp"

namespace korrin_test {

struct CallLog {
  std::vector<std::string> calls;
  void Add(const std::string& who, const char* hook) { calls.push_back(who + "." + hook); }
  int Count(const std::string& entry) const {
    int n = 0;
    for (const auto& c : calls) n += c == entry;
    return n;
  }
  void Clear() { calls.clear(); }
};

class Recorder : public korrin::Component {
 public:
  Recorder(CallLog* log, std::string who) : log_(log), who_(std::move(who)) {}
  std::function<void(Recorder&)> onCreate, onEnable, onStart, onUpdate, onFixedUpdate, onDisable, onDestroy;

  void OnCreate() override { Record("OnCreate", onCreate); }
  void OnEnable() override { Record("OnEnable", onEnable); }
  void OnStart() override { Record("OnStart", onStart); }
  void OnUpdate() override { Record("OnUpdate", onUpdate); }
  void OnFixedUpdate() override { Record("OnFixedUpdate", onFixedUpdate); }
  void OnDisable() override { Record("OnDisable", onDisable); }
  void OnDestroy() override { Record("OnDestroy", onDestroy); }

  const std::string& who() const { return who_; }

 private:
  // The entry goes in before the callback runs, so anything the callback logs itself comes after
  // it.
  void Record(const char* hook, std::function<void(Recorder&)>& extra) {
    log_->Add(who_, hook);
    // Calling an empty std::function would throw.
    if (extra) extra(*this);
  }
  CallLog* log_;
  std::string who_;
};

}  // namespace korrin_test
