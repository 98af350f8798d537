// hotsync: the HotSync Manager of the stand-in Palm desktop, and its registration tool.

#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "desktop/standins/HotSyncHost.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

struct TCommand {
  const char* name;
  const char* arguments;
  const char* help;
};

constexpr TCommand kCommands[] = {
    {"install", "DIR",
     "Lays out a Palm desktop in DIR: this program and the six Palm desktop libraries, one user "
     "with a folder, and the registry value \"HotSyncPath\" naming DIR's host program. Run the "
     "other commands with the host program in DIR."},
    {"register", "LIBRARY",
     "Calls DllRegisterServer of the conduit library LIBRARY, as a registration tool does: the "
     "conduit installs itself with this desktop's Conduit Manager."},
    {"unregister", "LIBRARY",
     "Calls DllUnregisterServer of the conduit library LIBRARY: the conduit removes its folders "
     "and its Conduit Manager entry."},
    {"sync", "--handheld DIR",
     "Runs one HotSync with the handheld whose databases are the .pdb files of DIR (made when "
     "missing): every registered conduit's OpenConduit, in priority order, then prints the "
     "entries of this HotSync's log."},
    {"configure", "CREATOR",
     "Calls CfgConduit of the conduit registered for the four-character creator ID CREATOR."},
    {"show", "--handheld DIR", "Prints the databases of the handheld DIR and their records."},
};

const TCommand* FindCommand(const std::string& name) {
  for (const TCommand& command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

void PrintUsage(std::ostream& out) {
  out << "Usage: hotsync COMMAND [ARGUMENTS]\n\n"
         "The HotSync Manager of the stand-in Palm desktop. Commands:\n";
  for (const TCommand& command : kCommands) {
    out << "  hotsync " << command.name << " " << command.arguments << "\n";
  }
  out << "\n\"hotsync COMMAND --help\" describes a command.\n";
}

void PrintCommandHelp(const TCommand& command) {
  std::cout << "Usage: hotsync " << command.name << " " << command.arguments << "\n\n"
            << command.help << "\n";
}

int UsageError(const TCommand& command, const std::string& problem) {
  std::cerr << "hotsync " << command.name << ": " << problem << "\nUsage: hotsync " << command.name
            << " " << command.arguments << "\n";
  return kUsage;
}

// The one argument of a command: a plain value, or the value of `option` when it has one.
bool OneArgument(const std::vector<std::string>& arguments, const char* option,
                 std::string& value) {
  if (option == nullptr) {
    if (arguments.size() != 1 || arguments[0].empty() || arguments[0][0] == '-') return false;
    value = arguments[0];
    return true;
  }
  if (arguments.size() == 2 && arguments[0] == option && !arguments[1].empty()) {
    value = arguments[1];
    return true;
  }
  const std::string prefix = std::string(option) + "=";
  if (arguments.size() == 1 && arguments[0].rfind(prefix, 0) == 0 &&
      arguments[0].size() > prefix.size()) {
    value = arguments[0].substr(prefix.size());
    return true;
  }
  return false;
}

int Run(const TCommand& command, const std::vector<std::string>& arguments) {
  const std::string name = command.name;
  const bool handheldOption = name == "sync" || name == "show";
  std::string value;
  if (!OneArgument(arguments, handheldOption ? "--handheld" : nullptr, value)) {
    return UsageError(command, arguments.empty() ? "missing argument" : "unexpected arguments");
  }
  THotSyncHost host(std::cout);
  bool ok = true;
  if (name == "install") {
    host.Install(value);
  } else if (name == "register") {
    ok = host.Register(value);
  } else if (name == "unregister") {
    ok = host.Unregister(value);
  } else if (name == "sync") {
    ok = host.Sync(value);
  } else if (name == "configure") {
    if (value.size() != 4) return UsageError(command, "a creator ID has four characters");
    ok = host.Configure(value);
  } else {
    ok = host.Show(value);
  }
  if (!ok) std::cerr << "hotsync " << name << ": failed\n";
  return ok ? kOk : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty()) {
    PrintUsage(std::cerr);
    return kUsage;
  }
  if (arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "help") {
    PrintUsage(std::cout);
    return kOk;
  }
  const TCommand* command = FindCommand(arguments[0]);
  if (command == nullptr) {
    std::cerr << "hotsync: unknown command \"" << arguments[0] << "\"\n";
    PrintUsage(std::cerr);
    return kUsage;
  }
  arguments.erase(arguments.begin());
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      PrintCommandHelp(*command);
      return kOk;
    }
  }
  try {
    return Run(*command, arguments);
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << "hotsync " << command->name << ": " << TerminalText(e.what()) << "\n";
    return kFailed;
  }
}
