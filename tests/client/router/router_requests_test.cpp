// Router request URLs and the getweb runs that carry them: command lines read back
// through the launcher's own command-line parser, which name no URL, and the URL
// handed over apart from them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vexakey/platform/command_line.h"
#include "vexakey/router/router_requests.h"

namespace {

using namespace vexakey::router;
using Argv = std::vector<std::string>;

constexpr RouterAccount kAccount{"admin", "secret"};
constexpr WanEndpoint kEndpoint{"203.0.113.7", "443"};
constexpr KeyIdentity kKey{"2", "sales", "0123456789ABCDEF"};
constexpr std::string_view kWan = "https://admin:secret@203.0.113.7:443/";

std::string Wan(std::string_view rest) { return std::string(kWan) + std::string(rest); }

TEST(RouterRequests, UrlsAreComposedExactly) {
  StartRequest soft_key{{"user", "pw"}, kEndpoint, {"2", "101", "softkey_user_pw"}, "vista", "00-1a-2b-3c-4d-5e"};
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {StartConnectionUrl({kAccount, kEndpoint, kKey, "xp", std::nullopt}),
       Wan("usbStartConnection.htm?version=2&grpname=sales&usbsn=0123456789ABCDEF&os=xp")},
      {StartConnectionUrl(soft_key),
       "https://user:pw@203.0.113.7:443/usbStartConnection.htm?version=2&grpname=101&usbsn=softkey_user_pw"
       "&mac=00-1a-2b-3c-4d-5e&os=vista"},
      {ResponseUrl({kAccount, kEndpoint, "sales", "0123456789ABCDEF", "0a1b2c3d", "192.168.1.10"}),
       Wan("usbResponse.htm?grpname=sales&usbsn=0123456789ABCDEF&response=0a1b2c3d&hostip=192.168.1.10")},
      {ResponseUrl({kAccount, kEndpoint, "101", "softkey_u_p", "", "192.168.1.10"}),
       Wan("usbResponse.htm?grpname=101&usbsn=softkey_u_p&response=&hostip=192.168.1.10")},
      {StolenKeyReportUrl({kAccount, kEndpoint, "sales", "0123456789ABCDEF", 1}),
       Wan("usbResponse.htm?grpname=sales&usbsn=0123456789ABCDEF&stolenaction=1")},
      {ConnectionStateUrl({kAccount, "10.0.0.1", kKey}),
       "http://admin:secret@10.0.0.1/usbConnectionInfo.htm?version=2&grpname=sales&usbsn=0123456789ABCDEF"
       "&cmd=getconnstat"},
      {EchoUrl({kAccount, "10.0.0.1", kKey}),
       "http://admin:secret@10.0.0.1/usbConnectionInfo.htm?version=2&grpname=sales&usbsn=0123456789ABCDEF&cmd=echo"},
      {StopConnectionUrl({kAccount, kEndpoint, kKey}),
       Wan("usbStopConnection.htm?version=2&grpname=sales&usbsn=0123456789ABCDEF")},
      {GroupListUrl({kAccount, {"vpn.example.com", "10443"}, "2", "0123456789ABCDEF"}),
       "https://admin:secret@vpn.example.com:10443/usbPrivilege.htm?version=2&username=admin&password=secret"
       "&usbsn=0123456789ABCDEF&cmd=loadgrouplist"},
      {UserConfUrl({kAccount, kEndpoint, "2", {2, "00-1A-2B-3C-4D-5E", "00-1A-2B-3C-4D-5F"}, "sales",
                    "0123456789ABCDEF", "pc01"}),
       Wan("usbPrivilege.htm?version=2&username=admin&password=secret&cmd=loaduserconf"
           "&macbind=2&mac1=00-1A-2B-3C-4D-5E&mac2=00-1A-2B-3C-4D-5F&grpname=sales&usbsn=0123456789ABCDEF"
           "&accountname=pc01")},
  };
  for (const auto& [url, expected] : cases) {
    ASSERT_TRUE(url) << expected;
    EXPECT_EQ(*url, expected);
  }
}

TEST(RouterRequests, MacBindingParameterForms) {
  EXPECT_EQ(MacBindingParameter({0, "", ""}), "0");
  EXPECT_EQ(MacBindingParameter({1, "00-1A-2B-3C-4D-5E", ""}), "1&mac1=00-1A-2B-3C-4D-5E");
  EXPECT_EQ(MacBindingParameter({2, "00-1A-2B-3C-4D-5E", "00-1A-2B-3C-4D-5F"}),
            "2&mac1=00-1A-2B-3C-4D-5E&mac2=00-1A-2B-3C-4D-5F");
  EXPECT_FALSE(MacBindingParameter({3, "00-1A-2B-3C-4D-5E", "00-1A-2B-3C-4D-5F"}));
  EXPECT_FALSE(MacBindingParameter({1, "00-1A-2B-3C-4D-5E&grpname=x", ""}));
  EXPECT_FALSE(MacBindingParameter({2, "00-1A-2B-3C-4D-5E", "zz"}));
}

Argv GetwebArgv(std::string_view tries, std::string_view timeout, std::string_view reply_file) {
  return {"getweb", "-t", std::string(tries), "-T", std::string(timeout), "-o", "getweb.log", "-O",
          std::string(reply_file), "-u", "3"};
}

TEST(RouterRequests, CommandLinesAreComposedExactlyAndSplitIntoTheirArguments) {
  const std::string url = Wan("usbStartConnection.htm?version=2&grpname=sales&usbsn=0123456789ABCDEF&os=xp");
  struct Row {
    WebRequest kind;
    int state_try;
    std::string text;
    Argv argv;
  };
  const Row rows[] = {
      {WebRequest::kStart, 1, "getweb -t 1 -T 30 -o getweb.log -O startvpn.txt -u 3",
       GetwebArgv("1", "30", "startvpn.txt")},
      {WebRequest::kResponse, 1, "getweb -t 1 -T 45 -o getweb.log -O startvpn2.txt -u 3",
       GetwebArgv("1", "45", "startvpn2.txt")},
      {WebRequest::kStolenKeyReport, 1, "getweb -t 10 -T 20 -o getweb.log -O erase.txt -u 3",
       GetwebArgv("10", "20", "erase.txt")},
      {WebRequest::kConnectionState, 1, "getweb -t 1 -T 10 -o getweb.log -O getsysinfo.txt -u 3",
       GetwebArgv("1", "10", "getsysinfo.txt")},
      {WebRequest::kConnectionState, 2, "getweb -t 1 -T 20 -o getweb.log -O getsysinfo.txt -u 3",
       GetwebArgv("1", "20", "getsysinfo.txt")},
      {WebRequest::kConnectionState, 3, "getweb -t 1 -T 30 -o getweb.log -O getsysinfo.txt -u 3",
       GetwebArgv("1", "30", "getsysinfo.txt")},
      {WebRequest::kEcho, 1, "getweb -t 1 -T 20 -o getweb.log -O getconninfo.txt -u 3",
       GetwebArgv("1", "20", "getconninfo.txt")},
      {WebRequest::kStop, 1, "getweb -t 1 -T 30 -o getweb.log -O stopvpn.txt -u 3",
       GetwebArgv("1", "30", "stopvpn.txt")},
      {WebRequest::kStopResponse, 1, "getweb -t 1 -T 45 -o getweb.log -O stopvpn2.txt -u 3",
       GetwebArgv("1", "45", "stopvpn2.txt")},
      {WebRequest::kGroupList, 1, "getweb -t 1 -T 45 -o getweb.log -O loadgrouplist.txt -u 3",
       GetwebArgv("1", "45", "loadgrouplist.txt")},
      {WebRequest::kUserConf, 1, "getweb -t 1 -T 45 -o getweb.log -O loaduserconf2.txt -u 3",
       GetwebArgv("1", "45", "loaduserconf2.txt")},
  };
  for (const Row& row : rows) {
    const auto command = ComposeGetwebCommand(row.kind, url, row.state_try);
    ASSERT_TRUE(command) << row.text;
    EXPECT_EQ(command->text, row.text);
    EXPECT_EQ(command->url, url);
    EXPECT_EQ(command->reply_file, row.argv[8]);
    EXPECT_EQ(ReplyFileOf(row.kind), row.argv[8]);
    const auto plan = vexakey::platform::PlanCommand(command->text);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->arguments, row.argv);
    EXPECT_TRUE(plan->output_file.empty());
  }
}

// The router password stands in the URL's user part and in the provisioning queries, a
// soft key's password in its serial: no command text of any request holds them.
TEST(RouterRequests, NoCommandTextHoldsTheCredentials) {
  const std::optional<std::string> urls[] = {
      StartConnectionUrl({kAccount, kEndpoint, {"2", "101", "softkey_admin_secret"}, "xp", "00-1a-2b-3c-4d-5e"}),
      ResponseUrl({kAccount, kEndpoint, "sales", "0123456789ABCDEF", "0a1b2c3d", "192.168.1.10"}),
      StolenKeyReportUrl({kAccount, kEndpoint, "sales", "0123456789ABCDEF", 1}),
      ConnectionStateUrl({kAccount, "10.0.0.1", kKey}),
      EchoUrl({kAccount, "10.0.0.1", kKey}),
      StopConnectionUrl({kAccount, kEndpoint, kKey}),
      GroupListUrl({kAccount, kEndpoint, "2", "0123456789ABCDEF"}),
      UserConfUrl({kAccount, kEndpoint, "2", {0, "", ""}, "sales", "0123456789ABCDEF", "pc01"}),
  };
  const WebRequest kinds[] = {WebRequest::kStart,           WebRequest::kResponse, WebRequest::kStolenKeyReport,
                              WebRequest::kConnectionState, WebRequest::kEcho,     WebRequest::kStop,
                              WebRequest::kStopResponse,    WebRequest::kGroupList, WebRequest::kUserConf};
  for (const auto& url : urls) {
    ASSERT_TRUE(url);
    for (const WebRequest kind : kinds) {
      const auto command = ComposeGetwebCommand(kind, *url);
      ASSERT_TRUE(command) << *url;
      EXPECT_EQ(command->url, *url);
      for (const char* part : {"secret", "admin", "://", "203.0.113.7", "usbsn"}) {
        EXPECT_EQ(command->text.find(part), std::string::npos) << part << " in " << command->text;
      }
    }
  }
}

TEST(RouterRequests, StateQueryTriesOneToThreeOnly) {
  EXPECT_FALSE(ComposeGetwebCommand(WebRequest::kConnectionState, "http://a:b@10.0.0.1/x", 0));
  EXPECT_FALSE(ComposeGetwebCommand(WebRequest::kConnectionState, "http://a:b@10.0.0.1/x", 4));
}

// Counted as one command line would hold the request, the URL quoted as one argument.
TEST(RouterRequests, RequestsOver399CharactersAreRefusedNotCut) {
  const std::string prefix = "getweb -t 1 -T 30 -o getweb.log -O startvpn.txt ";
  const std::string fits(399 - prefix.size(), 'u');
  const auto longest = ComposeGetwebCommand(WebRequest::kStart, fits);
  ASSERT_TRUE(longest);
  EXPECT_EQ(longest->url, fits);
  EXPECT_EQ(longest->text, "getweb -t 1 -T 30 -o getweb.log -O startvpn.txt -u 3");
  EXPECT_FALSE(ComposeGetwebCommand(WebRequest::kStart, fits + "u"));
  const std::string quoted_fits(399 - prefix.size() - 2, ' ');  // with its two quotes
  EXPECT_TRUE(ComposeGetwebCommand(WebRequest::kStart, quoted_fits));
  EXPECT_FALSE(ComposeGetwebCommand(WebRequest::kStart, quoted_fits + " "));
}

// getweb reads the URL as one line: a line end or a NUL byte would cut it short.
TEST(RouterRequests, AUrlThatIsNotOneLineIsRefused) {
  for (const std::string& url : {std::string("https://a:b@h/x\ny"), std::string("https://a:b@h/x\0y", 17),
                                  std::string("https://a:b@h/x\n")}) {
    EXPECT_FALSE(ComposeGetwebCommand(WebRequest::kStart, url)) << url;
  }
  EXPECT_TRUE(ComposeGetwebCommand(WebRequest::kStart, "https://a:b@h/x\ry"));
}

// An argument quoted for the command line comes back from the parser as exactly itself.
TEST(RouterRequests, QuotedArgumentsComeBackAsExactlyOneArgument) {
  const std::string cases[] = {"plain",  "",         "a b",      "a\tb",      "a\"b",       "a\\\"b",
                               "a\\",    "a b\\",    "\\\\\"",   "\"\"\"",    "a\\\\b c",   " ",
                               "\"",     "x\" y \"", "a\\\\\\",  "end \\\\"};
  for (const std::string& argument : cases) {
    const std::string text = "getweb " + QuoteArgument(argument) + " next";
    EXPECT_EQ(vexakey::platform::SplitCommandLine(text), (Argv{"getweb", argument, "next"})) << text;
  }
}

// Values the login pages allow and that hold a blank: the URL goes to getweb as it is,
// on its descriptor, and the command line stays the same.
TEST(RouterRequests, BlankInCredentialsTravelsInTheUrlAlone) {
  const auto url = StartConnectionUrl({{"the admin", "pass word"}, kEndpoint,
                                       {"2", "101", "softkey_the admin_pass word"}, "xp", "001A2B3C4D5E"});
  ASSERT_TRUE(url);
  const auto command = ComposeGetwebCommand(WebRequest::kStart, *url);
  ASSERT_TRUE(command);
  EXPECT_EQ(command->text, "getweb -t 1 -T 30 -o getweb.log -O startvpn.txt -u 3");
  EXPECT_EQ(command->url, *url);
  const auto plan = vexakey::platform::PlanCommand(command->text);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->arguments, GetwebArgv("1", "30", "startvpn.txt"));
}

// Every builder, with one of its inputs replaced by `value`; nothing when it refuses.
struct Input {
  std::string name;
  std::function<std::optional<std::string>(std::string_view value)> build;
  bool blank_allowed;  // credentials and serials may hold a blank; the URL is quoted then
};

std::vector<Input> Inputs() {
  return {
      {"user name", [](std::string_view v) { return StartConnectionUrl({{v, "pw"}, kEndpoint, kKey, "xp", {}}); }, true},
      {"password", [](std::string_view v) { return StartConnectionUrl({{"u", v}, kEndpoint, kKey, "xp", {}}); }, true},
      {"router address",
       [](std::string_view v) { return StartConnectionUrl({kAccount, {v, "443"}, kKey, "xp", {}}); }, false},
      {"port", [](std::string_view v) { return StartConnectionUrl({kAccount, {"10.0.0.1", v}, kKey, "xp", {}}); },
       false},
      {"version",
       [](std::string_view v) { return StartConnectionUrl({kAccount, kEndpoint, {v, "g", "s"}, "xp", {}}); }, false},
      {"group name",
       [](std::string_view v) { return StopConnectionUrl({kAccount, kEndpoint, {"2", v, "s"}}); }, false},
      {"serial", [](std::string_view v) { return StopConnectionUrl({kAccount, kEndpoint, {"2", "g", v}}); }, true},
      {"os class", [](std::string_view v) { return StartConnectionUrl({kAccount, kEndpoint, kKey, v, {}}); }, false},
      {"mac", [](std::string_view v) { return StartConnectionUrl({kAccount, kEndpoint, kKey, "xp", v}); }, false},
      {"response",
       [](std::string_view v) { return ResponseUrl({kAccount, kEndpoint, "g", "s", v, "10.0.0.2"}); }, false},
      {"local address",
       [](std::string_view v) { return ResponseUrl({kAccount, kEndpoint, "g", "s", "00", v}); }, false},
      {"lan address", [](std::string_view v) { return EchoUrl({kAccount, v, kKey}); }, false},
      {"lan serial", [](std::string_view v) { return ConnectionStateUrl({kAccount, "10.0.0.1", {"2", "g", v}}); },
       true},
      {"stolen-key group",
       [](std::string_view v) { return StolenKeyReportUrl({kAccount, kEndpoint, v, "s", 1}); }, false},
      {"group list version",
       [](std::string_view v) { return GroupListUrl({kAccount, kEndpoint, v, "s"}); }, false},
      {"user conf group",
       [](std::string_view v) {
         return UserConfUrl({kAccount, kEndpoint, "2", {0, "", ""}, v, "s", "pc"});
       },
       false},
      {"user conf host name",
       [](std::string_view v) {
         return UserConfUrl({kAccount, kEndpoint, "2", {0, "", ""}, "g", "s", v});
       },
       false},
      {"user conf mac",
       [](std::string_view v) {
         return UserConfUrl({kAccount, kEndpoint, "2", {1, v, ""}, "g", "s", "pc"});
       },
       false},
  };
}

TEST(RouterRequests, HostileValuesNeverReachACommandLine) {
  const std::string hostile[] = {"a\"b",   "a&b",    "a;b",     "a\nb",        "a\rb",         "a\tb",
                                 "a#b",    "a?b",    "a/b",     "a@b",         "a%b",          "a\\b",
                                 "a`b",    "a|b",    "a<b",     "a>b",         "a^b",          "a{b",
                                 "a~b",    std::string("a\0b", 3), "\" -o /etc/x", "x\" \"-O", "a\x7f"};
  for (const Input& input : Inputs()) {
    for (const std::string& value : hostile) {
      EXPECT_FALSE(input.build(value)) << input.name << ": " << value;
    }
    EXPECT_EQ(input.build("a b").has_value(), input.blank_allowed) << input.name;
  }
}

TEST(RouterRequests, OverLongValuesAreRefusedBeforeTheCommandLine) {
  const std::string long_value(400, 'a');
  for (const Input& input : Inputs()) {
    const auto url = input.build(long_value);
    EXPECT_TRUE(!url || !ComposeGetwebCommand(WebRequest::kStart, *url)) << input.name;
  }
}

// Whatever passes the checks, the command splits into the eleven intended arguments, none
// of them the URL or a value of it, and the URL goes over whole.
TEST(RouterRequests, AcceptedValuesKeepTheArgumentsIntact) {
  const std::string odd[] = {"a b", "x", "pass:word!", "a  b  ", " lead", "=x", "+1", "销售"};
  for (const Input& input : Inputs()) {
    for (const std::string& value : odd) {
      const auto url = input.build(value);
      if (!url) continue;
      const auto command = ComposeGetwebCommand(WebRequest::kStop, *url);
      ASSERT_TRUE(command);
      const auto plan = vexakey::platform::PlanCommand(command->text);
      ASSERT_TRUE(plan);
      EXPECT_EQ(plan->arguments, GetwebArgv("1", "30", "stopvpn.txt")) << input.name << ": " << value;
      EXPECT_EQ(command->url, *url) << input.name << ": " << value;
    }
  }
}

}  // namespace
