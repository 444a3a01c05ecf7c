#include "fundo.hpp"

#include <cstdio>
#include <exception>

namespace lavrinox {

FilaDeFundo::FilaDeFundo() : fio_([this] { trabalhar(); }) {}

FilaDeFundo::~FilaDeFundo() {
  {
    std::lock_guard<std::mutex> g(trava_);
    fim_ = true;
  }
  aviso_.notify_one();
  fio_.join();
}

void FilaDeFundo::enfileirar(std::function<void()> tarefa) {
  {
    std::lock_guard<std::mutex> g(trava_);
    tarefas_.push_back(std::move(tarefa));
  }
  aviso_.notify_one();
}

void FilaDeFundo::trabalhar() {
  for (;;) {
    std::function<void()> tarefa;
    {
      std::unique_lock<std::mutex> g(trava_);
      aviso_.wait(g, [this] { return fim_ || !tarefas_.empty(); });
      if (tarefas_.empty()) return;
      tarefa = std::move(tarefas_.front());
      tarefas_.pop_front();
    }
    try {
      tarefa();
    } catch (const std::exception &) {
      std::fprintf(stderr, "tarefa em segundo plano falhou\n");
    }
  }
}

} // namespace lavrinox
