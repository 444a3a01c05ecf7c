#pragma once
// Work done after the answer was sent, one task at a time, in order.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace lavrinox {

class FilaDeFundo {
public:
  FilaDeFundo();
  ~FilaDeFundo();
  void enfileirar(std::function<void()> tarefa);

private:
  void trabalhar();
  std::mutex trava_;
  std::condition_variable aviso_;
  std::deque<std::function<void()>> tarefas_;
  bool fim_ = false;
  std::thread fio_;
};

} // namespace lavrinox
