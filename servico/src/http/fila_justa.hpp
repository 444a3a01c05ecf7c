#pragma once
// A bounded queue of slow work (password hashes) served by a few threads,
// taking turns between client addresses: one address sending many calls
// waits behind its own calls, not everyone else's.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace lavrinox {

class FilaJusta {
public:
  // `limite` calls waiting or running in all, `limitePorCliente` for one address.
  FilaJusta(size_t fios, size_t limite, size_t limitePorCliente);
  // Waits for the running calls; the ones still waiting are dropped.
  ~FilaJusta();
  FilaJusta(const FilaJusta &) = delete;
  FilaJusta &operator=(const FilaJusta &) = delete;

  // False (and nothing queued) when the queue or the client's share is full.
  bool enfileirar(const std::string &cliente, std::function<void()> tarefa);

private:
  void trabalhar();

  size_t limite_, limitePorCliente_;
  std::mutex trava_;
  std::condition_variable chegou_;
  bool parar_ = false;
  size_t total_ = 0;                                  // waiting and running
  std::unordered_map<std::string, size_t> doCliente_; // waiting and running per address
  std::unordered_map<std::string, std::deque<std::function<void()>>> esperando_;
  std::deque<std::string> vez_; // addresses with waiting calls, in turn order
  std::vector<std::thread> fios_;
};

} // namespace lavrinox
