// hotsync: the HotSync Manager of the stand-in Palm desktop, and its registration tool.

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "desktop/standins/HotSyncHost.h"
#include "desktop/standins/Terminal.h"
#include "os/Locale.h"
#include "rtl/SysUtils.h"

namespace {

// Exit codes: kFailed is for a command that was accepted and then failed, kUsage for a command
// line that was refused.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// An option of a command: a flag, or one that takes a value (`value` names it in the usage).
struct TOption {
  const char* name;
  const char* value;
  bool required;
};

// One row of the table that drives parsing, usage and help alike. A null operand means that none
// is accepted; otherwise Parse insists on exactly one.
struct TCommand {
  const char* name;
  const char* operand;  // the one plain argument, or none
  std::vector<TOption> options;
  const char* help;
};

// The table is built at the first call and lives until the program ends, so the pointers
// FindCommand returns stay valid. A new command needs a row here and a branch in Run, which treats
// a name it does not test for as "log".
const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> commands = {
      {"install",
       "DIR",
       {},
       "Lays out a Palm desktop in DIR: this program and the six Palm desktop libraries, one user "
       "with a folder, and the registry value \"HotSyncPath\" naming DIR's host program. Run the "
       "other commands with the host program in DIR."},
      {"register",
       "LIBRARY",
       {},
       "Calls DllRegisterServer of the conduit library LIBRARY, as a registration tool does: the "
       "conduit installs itself with this desktop's Conduit Manager."},
      {"unregister",
       "LIBRARY",
       {},
       "Calls DllUnregisterServer of the conduit library LIBRARY: the conduit removes its folders "
       "and its Conduit Manager entry."},
      {"sync",
       nullptr,
       {{"--handheld", "DIR", true}, {"--create", nullptr, false}},
       "Runs one HotSync with the handheld whose databases are the .pdb files of the folder DIR: "
       "every registered conduit's OpenConduit, in priority order. The entries of the HotSync log "
       "are shown as they are written. A folder that does not exist is refused, unless --create "
       "is given: then it becomes a new, empty handheld."},
      {"handheld-config",
       nullptr,
       {{"--handheld", "DIR", true},
        {"--site", "URL", false},
        {"--user", "NAME", false},
        {"--password-stdin", nullptr, false},
        {"--create", nullptr, false}},
       "Writes, as the handheld's news reader (creator KVRA) keeps it, its configuration record: "
       "the first record of \"DBConfKvrnd\" on the handheld DIR, fields Site (--site), Usuario "
       "(--user) and Senha (the first line of standard input, with --password-stdin). The fields "
       "not given and the other records keep their values; a handheld without the database gets "
       "it, with that one record. A folder that does not exist is refused, unless --create is "
       "given."},
      {"configure",
       "CREATOR",
       {},
       "Calls CfgConduit of the conduit registered for the four-character creator ID CREATOR."},
      {"show",
       nullptr,
       {{"--handheld", "DIR", true}},
       "Prints the databases of the handheld DIR and their records."},
      {"log",
       "DIR",
       {},
       "Prints the HotSync log of the desktop installed in DIR, entry by entry, with its times "
       "and kinds."},
  };
  return commands;
}

const TCommand* FindCommand(const std::string& name) {
  for (const TCommand& command : Commands()) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// Optional parts go in brackets, so the row of "sync" gives "hotsync sync --handheld DIR
// [--create]".
std::string Synopsis(const TCommand& command) {
  std::string synopsis = std::string("hotsync ") + command.name;
  if (command.operand != nullptr) synopsis += std::string(" ") + command.operand;
  for (const TOption& option : command.options) {
    std::string text = option.name;
    if (option.value != nullptr) text += std::string(" ") + option.value;
    synopsis += option.required ? " " + text : " [" + text + "]";
  }
  return synopsis;
}

void PrintUsage(std::ostream& out) {
  out << "Usage: hotsync COMMAND [ARGUMENTS]\n"
         "       hotsync --help | --version\n\n"
         "The HotSync Manager of the stand-in Palm desktop. Commands:\n";
  for (const TCommand& command : Commands()) out << "  " << Synopsis(command) << "\n";
  out << "\n\"hotsync COMMAND --help\" describes a command.\n";
}

// A command line that the command cannot take. Its message is made of the command line's own
// texts and is written as it stands.
class EUsageError : public Exception {
 public:
  using Exception::Exception;
  ~EUsageError() override;
};

EUsageError::~EUsageError() = default;

// The arguments of a command, its options in any order, "--name value" or "--name=value".
struct TArguments {
  std::optional<std::string> operand;
  // Names keep their leading dashes, so look-ups ask for "--site". Parse stores an option at most
  // once and never with an empty value.
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<std::string> flags;

  std::optional<std::string> Value(const std::string& name) const {
    for (const auto& [option, value] : values) {
      if (option == name) return value;
    }
    return std::nullopt;
  }
  bool Flag(const std::string& name) const {
    for (const std::string& flag : flags) {
      if (flag == name) return true;
    }
    return false;
  }
};

// Matches the arguments against the command's row in one pass, then looks for what is missing. The
// first misfit throws EUsageError, so a returned TArguments satisfies the row.
TArguments Parse(const TCommand& command, const std::vector<std::string>& arguments) {
  TArguments parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // An empty string and a lone "-" count as plain arguments. Anything longer that begins with a
    // dash is an option, so a folder named "-x" has to be given as "./-x".
    if (argument.size() < 2 || argument[0] != '-') {
      if (command.operand == nullptr || parsed.operand) {
        throw EUsageError("unexpected argument \"" + argument + "\"");
      }
      parsed.operand = argument;
      continue;
    }
    const std::size_t equals = argument.find('=');
    // Without an equals sign the position is npos and the name is the whole argument. With
    // several, the first one splits: "--site=a=b" gives the value "a=b".
    const std::string name = argument.substr(0, equals);
    const TOption* option = nullptr;
    for (const TOption& candidate : command.options) {
      if (name == candidate.name) option = &candidate;
    }
    if (option == nullptr) throw EUsageError("unknown option \"" + name + "\"");
    if (parsed.Value(name) || parsed.Flag(name)) throw EUsageError(name + " is given twice");
    if (option->value == nullptr) {
      if (equals != std::string::npos) throw EUsageError(name + " takes no value");
      parsed.flags.push_back(name);
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // Stepping the index here keeps the loop from reading the value again as an argument. The
      // next argument is taken even when it begins with a dash.
      value = arguments[++i];
    }
    // A value left out at the end of the line and an empty one, as in "--user=", both arrive here
    // as an empty string and are refused.
    if (value.empty()) throw EUsageError(name + " needs a value, " + option->value);
    parsed.values.emplace_back(name, value);
  }
  if (command.operand != nullptr && !parsed.operand) {
    throw EUsageError(std::string("missing ") + command.operand);
  }
  for (const TOption& option : command.options) {
    // An option marked required must be one that takes a value: the look-up covers values and not
    // flags, and the message appends option.value, which must not be null.
    if (option.required && !parsed.Value(option.name)) {
      throw EUsageError(std::string("missing ") + option.name + " " + option.value);
    }
  }
  return parsed;
}

// A text of the command line for the desktop's records.
std::string DesktopText(const std::string& option, const std::string& argument) {
  std::string text;
  // A zero byte can come only from standard input, since the strings of argv end at it.
  if (!TryDesktopText(argument, text) || text.find('\0') != std::string::npos) {
    throw EUsageError(option + ": \"" + argument + "\" cannot be written in code page 1252");
  }
  return text;
}

// Fields whose options are missing stay unset, which is different from empty: an unset field keeps
// the value the handheld has.
THandheldConfiguration HandheldConfiguration(const TArguments& arguments) {
  THandheldConfiguration configuration;
  if (auto site = arguments.Value("--site")) configuration.Site = DesktopText("--site", *site);
  if (auto user = arguments.Value("--user")) configuration.User = DesktopText("--user", *user);
  if (arguments.Flag("--password-stdin")) {
    std::string line;
    // An empty line is a given, empty password, whereas Parse refuses an empty --user. Only input
    // that ends before any line is an error.
    if (!std::getline(std::cin, line)) throw EUsageError("--password-stdin: no line on input");
    // Input with CR LF endings would otherwise add a carriage return to the password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    configuration.Password = DesktopText("--password-stdin", line);
  }
  if (!configuration.Site && !configuration.User && !configuration.Password) {
    throw EUsageError("give --site, --user or --password-stdin");
  }
  return configuration;
}

// Carries out a parsed command and tells whether it succeeded; main turns false into kFailed.
// Problems may also leave as exceptions, and EUsageError is still possible here, for checks that
// the command's row cannot express.
bool Run(const TCommand& command, const TArguments& arguments) {
  const std::string name = command.name;
  // Parse has already demanded what the command needs, so these empty defaults fill in only for
  // arguments that the command does not require.
  const std::string operand = arguments.operand.value_or("");
  const std::string handheld = arguments.Value("--handheld").value_or("");
  const bool create = arguments.Flag("--create");
  THotSyncHost host(std::cout, std::cerr);
  if (name == "install") {
    host.Install(operand);
    return true;
  }
  if (name == "register") return host.Register(operand);
  if (name == "unregister") return host.Unregister(operand);
  if (name == "sync") return host.Sync(handheld, create);
  if (name == "handheld-config") {
    // The configuration is worked out before the call begins, so a usage error in it leaves the
    // handheld as it was.
    host.ConfigureHandheld(handheld, HandheldConfiguration(arguments), create);
    return true;
  }
  if (name == "configure") {
    if (operand.size() != 4) throw EUsageError("a creator ID has four characters");
    return host.Configure(operand);
  }
  if (name == "show") return host.Show(handheld);
  // Only "log" is left, since main passes commands from the table alone.
  host.ShowLog(operand);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The texts of numbers, dates and times follow the user's locale, as in the conduit library.
  FormatSettings = UserFormatSettings();
  // Lines of this program and of the libraries it loads reach the terminal in the order written.
  std::cout << std::unitbuf;
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty()) {
    PrintUsage(std::cerr);
    return kUsage;
  }
  if (arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "help") {
    PrintUsage(std::cout);
    return kOk;
  }
  if (arguments[0] == "--version") {
    std::cout << "hotsync " KVR_VERSION " (the HotSync Manager of the stand-in Palm desktop)\n";
    return kOk;
  }
  const TCommand* command = FindCommand(arguments[0]);
  if (command == nullptr) {
    std::cerr << "hotsync: unknown command \"" << arguments[0] << "\"\n";
    PrintUsage(std::cerr);
    return kUsage;
  }
  // Parse expects the command's own arguments; left in place, the command's name would be taken
  // for the operand.
  arguments.erase(arguments.begin());
  // Help is looked for before parsing, so "hotsync sync --help" works without the required
  // --handheld. It is found at any position, even where a value would stand.
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      std::cout << "Usage: " << Synopsis(*command) << "\n\n" << command->help << "\n";
      return kOk;
    }
  }
  try {
    // Parse finishes before Run creates the host, so a refused command line starts nothing.
    if (Run(*command, Parse(*command, arguments))) return kOk;
    std::cerr << "hotsync " << command->name << ": failed\n";
    return kFailed;
  } catch (const EUsageError& e) {
    // The message quotes the command line in the terminal's own encoding, so it must not go
    // through TerminalText; converting it again would garble accented letters on a UTF-8 terminal.
    std::cerr << "hotsync " << command->name << ": " << e.Message()
              << "\nUsage: " << Synopsis(*command) << "\n";
    return kUsage;
  } catch (const std::exception& e) {
    // Other messages are taken as code page 1252 and need the conversion.
    std::cerr << "hotsync " << command->name << ": " << TerminalText(e.what()) << "\n";
    return kFailed;
  }
}
