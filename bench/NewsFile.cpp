/*
 * Builds made-up news items in memory one at a time and adds each to the file with a single
 * fwrite. One Random, seeded from the topic, supplies the numbers and, through AppendWords, the
 * words, so an added or removed draw changes the text that follows. A failed open, write or close
 * ends the process through Fail.
 */
#include "bench/NewsFile.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "bench/Harness.h"

namespace bench {

namespace {

// The words of the texts (code page 1252 in the binaries, as the service's files are).
const char* const kWords[] = {
    "saúde",    "pública",     "estudo",     "pacientes", "tratamento",  "prevenção", "doença",
    "crônica",  "hospital",    "médico",     "avaliação", "resultados",  "eficácia",  "risco",
    "redução",  "internação",  "adesão",     "atenção",   "básica",      "cardíaca",  "pressão",
    "arterial", "diabetes",    "vacinação",  "campanha",  "população",   "idosos",    "crianças",
    "nutrição", "exercício",   "orientação", "sintomas",  "diagnóstico", "precoce",   "clínico",
    "ensaio",   "randomizado", "grupo",      "controle",  "semanas",     "análise",   "dados",
    "de",       "da",          "do",         "em",        "para",        "com",       "que",
    "os",       "as",          "uma",        "um",        "e",           "no",        "na"};

// A small generator of its own, so that every target writes the same files.
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
  std::uint32_t Next(std::uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after few steps, so eight are dropped before the
    // remainder is taken. The result runs from 0 to bound - 1, and bound must not be 0.
    return (state_ >> 8) % bound;
  }

 private:
  std::uint32_t state_;
};

void AppendWords(std::string& line, Random& random, std::size_t length) {
  const std::size_t end = line.size() + length;
  while (line.size() < end) {
    line += kWords[random.Next(static_cast<std::uint32_t>(std::size(kWords)))];
    line += random.Next(12) == 0 ? ". " : " ";
  }
  // The last word may overshoot and is cut, so that exactly length bytes are added: for 10,
  // "estudo risco " becomes "estudo ris".
  line.resize(end);
}

}  // namespace

std::uint64_t WriteNewsFile(const std::string& path, int items, int topic) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Fail("cannot create " + path);
  Random random(static_cast<std::uint32_t>(topic));
  std::uint64_t size = 0;
  std::string item;
  for (int n = 1; n <= items; ++n) {
    const std::string number = std::to_string(n);
    item = "[" + number + "]\r\n";
    // Days stop at 28, so the date exists in every month.
    item += "Data=" + std::to_string(random.Next(28) + 1) + "/" +
            std::to_string(random.Next(12) + 1) + "/2007\r\n";
    item += "Titulo=Notícia " + number + ": ";
    AppendWords(item, random, 40 + random.Next(40));
    item += "\r\nTexto=";
    AppendWords(item, random, 1024 + random.Next(1024));
    item += "\r\nBibliog=Rev. Saúde Pública " + std::to_string(2007 - random.Next(10)) + ", vol. " +
            std::to_string(random.Next(40) + 1) + ", p. " + std::to_string(random.Next(300) + 1) +
            "\r\n";
    if (std::fwrite(item.data(), 1, item.size(), file) != item.size()) {
      std::fclose(file);
      Fail("cannot write " + path);
    }
    size += item.size();
  }
  // Buffered bytes may be written only here, so a full disk can show up as late as the close.
  if (std::fclose(file) != 0) Fail("cannot write " + path);
  return size;
}

}  // namespace bench
