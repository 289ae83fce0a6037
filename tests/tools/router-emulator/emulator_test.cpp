// The router's answers to each request, without sockets: the key-login dialogue with
// its DES check, the state service, the privilege interface, logins and the script.
#include "vexakey/router_emulator/emulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "emulator_test_support.h"

namespace vexakey::router_emulator::testing {
namespace {

// Sends query strings to an Emulator held in memory and checks the Outcome: HTTP status, reply,
// log line, and how the reply is to be delivered. A key logs in with two requests: a start hands
// out a challenge, and a response page carries the DES answer, which the tests compute with
// IndependentAnswer. A stop goes the same way. The emulator remembers pending challenges,
// connections, issued access codes and rule counts, so the order of requests within a test
// matters. Tests that need a clean state for each case build their own Emulator in the loop.
constexpr char kGetConnStat[] = "/usbConnectionInfo.htm?version=2&grpname=Sales&usbsn=0011223344556677&cmd=getconnstat";
constexpr char kEcho[] = "/usbConnectionInfo.htm?version=2&grpname=Sales&usbsn=0011223344556677&cmd=echo";
constexpr char kStop[] = "/usbStopConnection.htm?version=2&grpname=Sales&usbsn=0011223344556677";

// The password here is the copy inside the query. The HTTP login is passed separately, so a test
// can make the two disagree.
std::string GroupListQuery(std::string_view password = kAdminPassword, std::string_view version = "2") {
  return "/usbPrivilege.htm?version=" + std::string(version) + "&username=admin&password=" + std::string(password) +
         "&usbsn=8899AABBCCDDEEFF&cmd=loadgrouplist";
}

std::string UserConfQuery(std::string_view group, std::string_view serial = "8899AABBCCDDEEFF") {
  return "/usbPrivilege.htm?version=2&username=admin&password=" + std::string(kAdminPassword) +
         "&cmd=loaduserconf&macbind=1&mac1=00-1A-2B-3C-4D-5E&grpname=" + std::string(group) +
         "&usbsn=" + std::string(serial) + "&accountname=host1";
}

// The members are public because the step functions of one test reach them through an EmulatorTest
// reference, which protected access from the derived test class would not permit.
class EmulatorTest : public ::testing::Test {
 public:
  // Uses the administrator's login unless told otherwise; std::nullopt sends the request without
  // any login.
  Outcome Key(std::string_view path_and_query, const std::optional<Credentials>& login = AdminLogin()) {
    return KeyRequest(emulator_, path_and_query, login);
  }
  Outcome State(std::string_view path_and_query) { return Send(emulator_, Service::kStateService, path_and_query); }
  // Replaces the rules as a whole and restarts the occurrence counts; an empty text returns the
  // emulator to its own answers.
  void UseScript(const std::string& text) {
    Script script;
    std::string error;
    ASSERT_TRUE(ParseScript(text, script, error)) << error;
    emulator_.ReplaceScript(std::move(script));
  }
  // Start and stop with the right answers; the stop response's outcome.
  Outcome Stop() {
    // Each call asks for a new stop challenge, so it also works after an earlier stop attempt has
    // failed.
    const std::string challenge = FieldOf(Key(kStop).reply, "challenge");
    return Key(ResponseQuery(IndependentAnswer(kAccessCode, challenge)));
  }

  // GoogleTest builds a new fixture for each test, so no challenge or connection passes from one
  // test to the next.
  Emulator emulator_{TestConfig()};
};

TEST_F(EmulatorTest, StartHandsOutAChallengeTheKeyCanEncrypt) {
  const Outcome start = Key(StartQuery());
  EXPECT_EQ(start.http_status, 200);
  EXPECT_TRUE(start.reply.starts_with("status=0&version=2&challenge=")) << start.reply;
  EXPECT_TRUE(start.reply.ends_with("\r\n"));
  EXPECT_EQ(FieldOf(start.reply, "challenge").size(), 16u);  // a multiple of 8 for the key's DES

  // A repeated start gets a different challenge, so an answer recorded earlier is of no use for
  // it.
  const std::string second = FieldOf(Key(StartQuery()).reply, "challenge");
  EXPECT_NE(second, FieldOf(start.reply, "challenge"));
}

TEST_F(EmulatorTest, RightAnswerGetsTheTunnelSettings) {
  const Outcome response = Connect(emulator_);
  EXPECT_EQ(response.reply,
            "status=0&lanip=127.0.0.6&securesubnet=192.168.1.0/24&ike=3des-sha1-modp1024-28800"
            "&esp=3des-sha1-modp1024-3600&policy=1&psk=TunnelPsk42\r\n");
}

TEST_F(EmulatorTest, AnswersThatDoNotProveTheKeyAreRefused) {
  struct Case {
    const char* what;
    bool start_first;
    // A function rather than a fixed string, because the right answer depends on a challenge known
    // only when the case runs.
    std::string (*answer)(const std::string& challenge);
    const char* reply;
  };
  // Status -8 means that a challenge was pending and the answer did not fit it; -5 means that
  // nothing was pending, so the answer was not judged at all. An empty answer is accepted from
  // soft keys only and gets -8 from a hardware key.
  const Case cases[] = {
      {"wrong answer", true, [](const std::string&) { return std::string(32, '0'); },
       "status=-8&message=Response not accepted.\r\n"},
      {"answer under another key", true,
       [](const std::string& challenge) { return IndependentAnswer("Xk3v9QpL2mN8rT5x", challenge); },
       "status=-8&message=Response not accepted.\r\n"},
      {"empty answer from a key", true, [](const std::string&) { return std::string(); },
       "status=-8&message=Response not accepted.\r\n"},
      {"no challenge handed out", false,
       [](const std::string& challenge) { return IndependentAnswer(kAccessCode, challenge); },
       "status=-5&message=No challenge pending for this key.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own emulator; a challenge left over from the case before would turn the
    // expected -5 into another status.
    Emulator emulator{TestConfig()};
    const std::string challenge = c.start_first ? FieldOf(KeyRequest(emulator, StartQuery()).reply, "challenge") : "";
    EXPECT_EQ(KeyRequest(emulator, ResponseQuery(c.answer(challenge))).reply, c.reply);
  }
}

TEST_F(EmulatorTest, AChallengeIsGoodForOneAnswer) {
  const std::string challenge = FieldOf(Key(StartQuery()).reply, "challenge");
  // The wrong answer uses up the challenge, so the right one for it, sent next, finds nothing
  // pending. A key therefore has one guess per start.
  EXPECT_EQ(FieldOf(Key(ResponseQuery(std::string(32, 'f'))).reply, "status"), "-8");
  EXPECT_EQ(FieldOf(Key(ResponseQuery(IndependentAnswer(kAccessCode, challenge))).reply, "status"), "-5");
}

TEST_F(EmulatorTest, StartRefusals) {
  struct Case {
    const char* what;
    std::string query;
    std::string reply;
  };
  // Each refusal repeats version=2, the router's own version, so that a key offering version 1 can
  // learn which one to use. A soft key whose serial names a password other than the login's is
  // reported as an unknown key, without hinting that the password was the problem.
  const Case cases[] = {
      {"unknown serial", StartQuery("FFFFFFFFFFFFFFFF"), "status=-1&version=2&message=Unknown USB key.\r\n"},
      {"other group than provisioned", StartQuery(kSerial, "Service"),
       "status=-3&version=2&message=Unknown group account.\r\n"},
      {"version 1 offered", StartQuery(kSerial, "Sales", "1"),
       "status=-2&version=2&message=Protocol version not supported.\r\n"},
      {"no serial", "/usbStartConnection.htm?version=2&grpname=Sales&os=other",
       "status=-4&version=2&message=Request incomplete.\r\n"},
      {"soft key naming another password", StartQuery("softkey_admin_guess", "101"),
       "status=-1&version=2&message=Unknown USB key.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Key(c.query).reply, c.reply);
  }
}

TEST(EmulatorVersion, RouterOfVersion1NamesItAndAcceptsIt) {
  Config config = TestConfig();
  // The version must match exactly: this router refuses the otherwise usual 2 and accepts 1.
  config.version = "1";
  Emulator emulator(std::move(config));
  EXPECT_TRUE(KeyRequest(emulator, StartQuery()).reply.starts_with("status=-2&version=1&"));
  EXPECT_TRUE(
      KeyRequest(emulator, StartQuery(kSerial, "Sales", "1")).reply.starts_with("status=0&version=1&challenge="));
  // The privilege interface puts version before status, the key login the other way round; the
  // prefixes checked here depend on that order.
  EXPECT_TRUE(KeyRequest(emulator, GroupListQuery(kAdminPassword, "2")).reply.starts_with("version=1&status=-2&"));
  EXPECT_TRUE(KeyRequest(emulator, GroupListQuery(kAdminPassword, "1")).reply.starts_with("version=1&status=0&"));
}

TEST_F(EmulatorTest, LoginsPerInterface) {
  struct Case {
    const char* what;
    std::string query;
    std::optional<Credentials> login;
    int http_status;
  };
  // A further account may carry a key login but not use the privilege interface, where only the
  // administrator is accepted. Both kinds of refusal are HTTP 401.
  const Case cases[] = {
      {"key login without credentials", StartQuery(), std::nullopt, 401},
      {"key login, wrong password", StartQuery(), Login(kAdminUser, "Adm1nPasx"), 401},
      {"key login, password of another account", StartQuery(), Login(kAdminUser, kAccountPassword), 401},
      {"key login with the administrator's login", StartQuery(), AdminLogin(), 200},
      {"key login with a further account", StartQuery(), Login(kAccountUser, kAccountPassword), 200},
      {"group list with the administrator's login", GroupListQuery(), AdminLogin(), 200},
      {"group list with a further account", GroupListQuery(), Login(kAccountUser, kAccountPassword), 401},
      {"group list, wrong password", GroupListQuery(), Login(kAdminUser, "x"), 401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = Key(c.query, c.login);
    EXPECT_EQ(outcome.http_status, c.http_status);
    if (c.http_status == 401) {
      // FieldOf gives "<missing>" for a field that is not there. A refused login must not contain
      // a protocol status, or a client could take it for the router's verdict on the key.
      EXPECT_EQ(FieldOf(outcome.reply, "status"), "<missing>");
    }
  }
}

TEST_F(EmulatorTest, PrivilegeQueryMustRepeatTheLogin) {
  // The HTTP login is right and only the password in the query differs, so the refusal is a status
  // in the reply and not a 401.
  EXPECT_EQ(Key(GroupListQuery("other")).reply, "version=2&status=-6&message=Administrator login refused.\r\n");
}

TEST_F(EmulatorTest, StateServiceSaysUpOnlyWhileConnected) {
  struct Step {
    const char* when;
    void (*act)(EmulatorTest&);
    const char* status;
  };
  // The steps run in this order on one emulator and build on each other: the wrong answer is for
  // the start before it, and the stop needs the connection made by the right answer.
  const Step steps[] = {
      {"before any login", [](EmulatorTest&) {}, "-18"},
      {"after a start only", [](EmulatorTest& t) { t.Key(StartQuery()); }, "-18"},
      {"after a wrong answer", [](EmulatorTest& t) { t.Key(ResponseQuery(std::string(32, '1'))); }, "-18"},
      {"after a right answer", [](EmulatorTest& t) { Connect(t.emulator_); }, "0"},
      {"after the stop", [](EmulatorTest& t) { t.Stop(); }, "-18"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.when);
    step.act(*this);
    // Both commands must agree at each step, as they report the same connection.
    EXPECT_EQ(FieldOf(State(kGetConnStat).reply, "status"), step.status);
    EXPECT_EQ(FieldOf(State(kEcho).reply, "status"), step.status);
  }
}

TEST_F(EmulatorTest, StateServiceIsTheLanSideOnly) {
  // Connected first, so that the 404s below are due to the wrong interface and the state service
  // has a connection to report.
  ASSERT_EQ(Connect(emulator_).http_status, 200);
  EXPECT_EQ(Key(kGetConnStat).http_status, 404);
  EXPECT_EQ(State(StartQuery()).http_status, 404);
  EXPECT_EQ(State(kGetConnStat).reply, "status=0\r\n");
  EXPECT_EQ(State("/usbConnectionInfo.htm?usbsn=0011223344556677&cmd=other").http_status, 404);
}

TEST_F(EmulatorTest, StopOfAConnectedKeyEndsTheConnection) {
  ASSERT_EQ(FieldOf(Connect(emulator_).reply, "status"), "0");
  EXPECT_TRUE(Key(kStop).reply.starts_with("status=0&version=2&challenge="));
  // A stop has to be proved like a start. This wrong answer uses up the stop's challenge, which is
  // why Stop() below begins with a new one.
  EXPECT_EQ(Key(ResponseQuery(std::string(32, '2'))).reply, "status=-8&message=Response not accepted.\r\n");
  EXPECT_EQ(FieldOf(State(kGetConnStat).reply, "status"), "0");  // a failed stop leaves it up
  EXPECT_EQ(Stop().reply, "status=0\r\n");
  EXPECT_EQ(FieldOf(State(kGetConnStat).reply, "status"), "-18");
}

// usbResponse.htm answers the last start or stop of its serial, however that was
// answered; the stolen-key report names itself.
TEST_F(EmulatorTest, ResponsePageBelongsToTheLastStartOrStop) {
  // The backslashes are doubled so that the script receives \r\n as typed characters, which the
  // raw action turns into the real line end.
  const std::string challenge_reply = "status=0&version=2&challenge=ABCDEFGH\\r\\n";
  struct Case {
    const char* what;
    std::string script;
    // Only the state these requests leave behind matters; their replies are not checked.
    std::vector<std::string> before;  // requests sent first
    std::string request;
    // The name in the log shows which dialogue the router took the response page for, and thus
    // which script rules apply to it. The number is the occurrence of that name, 1 in a new
    // emulator.
    const char* log_start;
    const char* status;
  };
  const std::string stolen = "/usbResponse.htm?grpname=Sales&usbsn=0011223344556677&stolenaction=0";
  const std::string wrong = ResponseQuery(std::string(32, '1'));
  // A start refused for its version keeps the earlier start's challenge, so a wrong answer gets
  // -8. A refused, scripted or dropped stop still makes the page a stopresponse but leaves no
  // challenge of its own, hence -5 even after a good start. The stop of another serial changes
  // nothing for this one.
  const Case cases[] = {
      {"nothing asked yet", "", {}, wrong, "response#1 ", "-5"},
      {"after a start", "", {StartQuery()}, wrong, "response#1 ", "-8"},
      {"after a stop", "", {StartQuery(), kStop}, wrong, "stopresponse#1 ", "-8"},
      {"after a start refused for its version, the earlier start's challenge", "",
       {StartQuery(), StartQuery(kSerial, "Sales", "9")}, wrong, "response#1 ", "-8"},
      {"after a stop refused for its version", "",
       {StartQuery(), "/usbStopConnection.htm?version=9&grpname=Sales&usbsn=0011223344556677"}, wrong,
       "stopresponse#1 ", "-5"},
      {"after a scripted stop reply", "stop raw " + challenge_reply, {kStop}, wrong, "stopresponse#1 ", "-5"},
      {"a scripted stop reply, then its scripted confirmation",
       "stop raw " + challenge_reply + "\nstopresponse status -18", {kStop}, wrong,
       "stopresponse#1 ", "-18"},
      {"a dropped stop after a start", "stop drop", {StartQuery(), kStop}, wrong, "stopresponse#1 ", "-5"},
      {"a start after a stop", "", {kStop, StartQuery()}, wrong, "response#1 ", "-8"},
      {"another serial's stop", "", {StartQuery(), StartQuery("8899AABBCCDDEEFF"),
                                     "/usbStopConnection.htm?version=2&grpname=Sales&usbsn=8899AABBCCDDEEFF"},
       wrong, "response#1 ", "-8"},
      {"the stolen-key report with a stop pending", "", {kStop}, stolen, "stolenreport#1 ", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Emulator emulator{TestConfig()};
    Script script;
    std::string error;
    ASSERT_TRUE(ParseScript(c.script, script, error)) << error;
    emulator.ReplaceScript(std::move(script));
    for (const std::string& request : c.before) KeyRequest(emulator, request);
    // The request under test comes last, after the script is in place and the earlier requests
    // have set the state.
    const Outcome outcome = KeyRequest(emulator, c.request);
    EXPECT_TRUE(outcome.log_line.starts_with(c.log_start)) << outcome.log_line;
    EXPECT_EQ(FieldOf(outcome.reply, "status"), c.status) << outcome.reply;
  }
}

// The answer to a stop cannot use the challenge of a connect, nor the other way round.
TEST_F(EmulatorTest, ChallengeOfOneDialogueDoesNotAnswerTheOther) {
  const std::string connect_challenge = FieldOf(Key(StartQuery()).reply, "challenge");
  // The scripted reply looks like a challenge, but the router did not issue it and holds nothing
  // to check an answer against.
  UseScript("stop raw status=0&version=2&challenge=ABCDEFGH\\r\\n");
  Key(kStop);
  // The answer is right for the connect challenge, yet the stop came after it, so it is read as
  // the answer to the stop and finds nothing pending.
  EXPECT_EQ(FieldOf(Key(ResponseQuery(IndependentAnswer(kAccessCode, connect_challenge))).reply, "status"), "-5");
  EXPECT_EQ(FieldOf(State(kGetConnStat).reply, "status"), "-18");

  // Takes the stop rule away, so the stop below gets a real challenge.
  UseScript("");
  ASSERT_EQ(FieldOf(Connect(emulator_).reply, "status"), "0");
  const std::string stop_challenge = FieldOf(Key(kStop).reply, "challenge");
  // Even a refused start turns the response page back to the connect dialogue, which leaves the
  // stop's challenge out of reach.
  Key(StartQuery(kSerial, "Sales", "9"));  // refused: hands out nothing
  const Outcome answer = Key(ResponseQuery(IndependentAnswer(kAccessCode, stop_challenge)));
  EXPECT_TRUE(answer.log_line.starts_with("response#")) << answer.log_line;
  EXPECT_EQ(FieldOf(answer.reply, "status"), "-5");
  // The rejected answer was right for the stop, so a mix-up of the two dialogues would have ended
  // the connection here.
  EXPECT_EQ(FieldOf(State(kGetConnStat).reply, "status"), "0");
}

TEST_F(EmulatorTest, StopWithoutConnectionSaysItIsGone) {
  // Stop() answers its challenge correctly; the status reports the missing connection and not a
  // failed proof.
  EXPECT_EQ(Stop().reply, "status=-18&message=No connection for this key.\r\n");
}

TEST_F(EmulatorTest, GroupListNamesEveryGroupInOrder) {
  EXPECT_EQ(Key(GroupListQuery()).reply, "version=2&status=0&group_number=2&grpname_1=Sales&grpname_2=Service\r\n");

  Config config = TestConfig();
  // Without groups the count is still sent, as 0, and no grpname field follows it. The names are
  // otherwise numbered from 1.
  config.groups.clear();
  config.line_end = "\n";
  Emulator without_groups(std::move(config));
  EXPECT_EQ(KeyRequest(without_groups, GroupListQuery()).reply, "version=2&status=0&group_number=0\n");
}

TEST_F(EmulatorTest, UserConfigurationIssuesAnAccessCodeTheRouterThenChecks) {
  const Outcome conf = Key(UserConfQuery("Service"));
  const std::string access_code = FieldOf(conf.reply, "accesscode");
  // Asserted because the code is new at each request: the reply below is compared with this very
  // value and could not reveal a wrong length.
  ASSERT_EQ(access_code.size(), 16u);
  EXPECT_EQ(conf.reply, "version=2&status=0&grpname=Service&accesscode=" + access_code +
                            "&QSERVER_IP1=127.0.0.5&QSERVER_CERT=CERTTEXT\r\n");

  // The issued code works at once, without a new configuration, and only for the group it was
  // issued for: the start naming Sales gets -3.
  EXPECT_EQ(FieldOf(Connect(emulator_, access_code, "8899AABBCCDDEEFF", "Service").reply, "status"), "0");
  EXPECT_EQ(FieldOf(Key(StartQuery("8899AABBCCDDEEFF", "Sales")).reply, "status"), "-3");
}

TEST_F(EmulatorTest, ProvisioningAgainReplacesTheKeysAccessCode) {
  const std::string first = FieldOf(Key(UserConfQuery("Sales", kSerial)).reply, "accesscode");
  const std::string second = FieldOf(Key(UserConfQuery("Sales", kSerial)).reply, "accesscode");
  ASSERT_NE(first, second);
  // Each Connect begins with its own start, so the failures are due to the access codes and not to
  // a used-up challenge. The code from the configuration stops working as well as the first one
  // issued.
  EXPECT_EQ(FieldOf(Connect(emulator_, kAccessCode).reply, "status"), "-8");
  EXPECT_EQ(FieldOf(Connect(emulator_, first).reply, "status"), "-8");
  EXPECT_EQ(FieldOf(Connect(emulator_, second).reply, "status"), "0");
}

TEST_F(EmulatorTest, UserConfigurationRefusals) {
  // A group the router does not know gives -3; an empty serial counts as missing and gives -4.
  EXPECT_EQ(Key(UserConfQuery("Marketing")).reply, "version=2&status=-3&message=Unknown group account.\r\n");
  EXPECT_EQ(Key(UserConfQuery("Sales", "")).reply, "version=2&status=-4&message=Request incomplete.\r\n");
}

TEST_F(EmulatorTest, RouterAddressesAndCertificateGoToProvisionedKeys) {
  Config config = TestConfig();
  // Two addresses become QSERVER_IP1 and QSERVER_IP2 in list order, and no field is sent for a
  // third.
  config.wan_addresses = {"127.0.0.5", "127.0.0.7"};
  Emulator emulator(std::move(config));
  const std::string reply = KeyRequest(emulator, UserConfQuery("Sales")).reply;
  EXPECT_EQ(FieldOf(reply, "QSERVER_IP1"), "127.0.0.5");
  EXPECT_EQ(FieldOf(reply, "QSERVER_IP2"), "127.0.0.7");
  EXPECT_EQ(FieldOf(reply, "QSERVER_IP3"), "<missing>");
  EXPECT_TRUE(reply.ends_with("&QSERVER_CERT=CERTTEXT\r\n"));
}

// A soft key's serial is softkey_<user>_<password> of the login it carries; it answers
// every challenge with an empty response.
TEST_F(EmulatorTest, SoftKeyLogsInWithItsAccount) {
  const std::string serial = std::string("softkey_") + kAccountUser + "_" + kAccountPassword;
  const auto login = Login(kAccountUser, kAccountPassword);
  struct Case {
    const char* what;
    std::string response;
    const char* status;
  };
  // A soft key has no DES key, so the empty response is the right one and any digits are refused.
  // It is the login, compared with the serial, that proves it.
  const Case cases[] = {{"empty response", "", "0"}, {"a response after all", "0011223344556677", "-8"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The group 101 is not one of the two the router lists; for a soft key the start succeeds all
    // the same. Each round begins with a start because the response before used up its challenge.
    EXPECT_EQ(FieldOf(Key(StartQuery(serial, "101"), login).reply, "status"), "0");
    EXPECT_EQ(FieldOf(Key(ResponseQuery(c.response, serial, "101"), login).reply, "status"), c.status);
  }
  // Another login naming this soft key is refused.
  EXPECT_EQ(FieldOf(Key(StartQuery(serial, "101"), AdminLogin()).reply, "status"), "-1");
}

TEST_F(EmulatorTest, ScriptedAnswers) {
  struct Case {
    const char* rule;
    std::string query;
    std::string reply;  // for answers
    bool drop;
    int hang_ms;
  };
  // The rule's words after the status of a stolen rule become the action, blanks included. A raw
  // rule with no text gives an empty reply, which is not the same as no reply: drop stays false.
  // For hang the seconds become milliseconds, 30 giving 30000, and drop is set too.
  const Case cases[] = {
      {"start stolen -11 clear", StartQuery(), "status=-11&version=2&action=clear\r\n", false, 0},
      {"start stolen -110 clear the key", StartQuery(), "status=-110&version=2&action=clear the key\r\n", false, 0},
      {"start version 1", StartQuery(), "status=-2&version=1&message=Protocol version not supported.\r\n", false, 0},
      {"response status -5", ResponseQuery("00"), "status=-5&message=Refused by the router.\r\n", false, 0},
      {"loadgrouplist status -9", GroupListQuery(), "version=2&status=-9&message=Refused by the router.\r\n", false,
       0},
      {"getconnstat status 0", kGetConnStat, "status=0\r\n", false, 0},
      {"stopresponse status 0", "/usbResponse.htm?usbsn=0011223344556677", "status=0\r\n", false, 0},
      {"start raw status=0&version=2&challenge=ABCDEFGH\\n", StartQuery(), "status=0&version=2&challenge=ABCDEFGH\n",
       false, 0},
      {"echo raw", kEcho, "", false, 0},
      {"start hang 30", StartQuery(), "", true, 30000},
      {"start drop", StartQuery(), "", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    Emulator emulator{TestConfig()};
    Script script;
    std::string error;
    ASSERT_TRUE(ParseScript(c.rule, script, error)) << error;
    // Makes the response page count as the answer to a stop; without it the request would be a
    // plain response and the rule would not match.
    if (std::string_view(c.rule).starts_with("stopresponse")) KeyRequest(emulator, kStop);
    emulator.ReplaceScript(std::move(script));
    // The state pages exist only on the state service, so the service is chosen by the start of
    // the query.
    const Outcome outcome = Send(emulator, c.query.starts_with("/usbConnectionInfo") ? Service::kStateService
                                                                                     : Service::kKeyInterface,
                                 c.query);
    EXPECT_EQ(outcome.drop, c.drop);
    EXPECT_EQ(outcome.hang_ms, c.hang_ms);
    // A dropped request has no reply worth comparing.
    if (!c.drop) {
      EXPECT_EQ(outcome.reply, c.reply);
    }
  }
}

// http replaces the answer; slow and huge keep the router's own answer and judgement
// and only say how it goes out.
TEST_F(EmulatorTest, ScriptedHttpStatusSlowAndHugeBodies) {
  struct Case {
    const char* rule;
    std::optional<Credentials> login;
    int http_status;
    const char* reply_start;
    int slow_ms;
    // 64 bits wide because the largest case, 4 << 30 or 4294967296 bytes, is one more than 32 bits
    // can hold.
    std::uint64_t body_size;
    const char* log_end;
  };
  // An http rule answers before the login is looked at, so the request without credentials gets
  // 404 and not 401. With slow and huge the login is still judged, and the 401 itself is slowed or
  // padded.
  const Case cases[] = {
      {"start http 500", AdminLogin(), 500, "HTTP 500\n", 0, 0, "-> HTTP 500 (script: start http 500)"},
      {"start http 404", std::nullopt, 404, "HTTP 404\n", 0, 0, "-> HTTP 404 (script: start http 404)"},
      {"start slow 30", AdminLogin(), 200, "status=0&version=2&challenge=", 30000, 0,
       "-> status=0, body over 30000 ms (script: start slow 30)"},
      {"start slow 30", Login(kAdminUser, "Wrong"), 401, "Unauthorized", 30000, 0,
       "-> HTTP 401, body over 30000 ms (script: start slow 30)"},
      {"start huge 4294967296", AdminLogin(), 200, "status=0&version=2&challenge=", 0, std::uint64_t{4} << 30,
       "-> status=0, padded to 4294967296 bytes (script: start huge 4294967296)"},
      {"start huge 1000", Login(kAdminUser, "Wrong"), 401, "Unauthorized", 0, 1000,
       "-> HTTP 401, padded to 1000 bytes (script: start huge 1000)"},
      {"start huge 10", AdminLogin(), 200, "status=0&version=2&challenge=", 0, 10,
       "-> status=0 (script: start huge 10)"},  // shorter than the answer: nothing to pad
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    Emulator emulator{TestConfig()};
    Script script;
    std::string error;
    ASSERT_TRUE(ParseScript(c.rule, script, error)) << error;
    emulator.ReplaceScript(std::move(script));
    const Outcome outcome = KeyRequest(emulator, StartQuery(), c.login);
    EXPECT_EQ(outcome.http_status, c.http_status);
    EXPECT_TRUE(outcome.reply.starts_with(c.reply_start)) << outcome.reply;
    EXPECT_EQ(outcome.slow_ms, c.slow_ms);
    // The size from the rule is passed on even when it is shorter than the answer; in that case
    // only the log leaves out the padding.
    EXPECT_EQ(outcome.body_size, c.body_size);
    EXPECT_FALSE(outcome.drop);
    EXPECT_TRUE(outcome.log_line.ends_with(c.log_end)) << outcome.log_line;
  }
}

// A slow or padded answer is still the router's: its challenge proves the key.
TEST_F(EmulatorTest, SlowAndHugeAnswersHandOutRealChallenges) {
  // The first round meets the slow rule and the second the huge one, as each round sends one
  // start.
  UseScript("start:1 slow 5\nstart:2 huge 5000\n");
  for (int i = 0; i < 2; ++i) {
    const std::string challenge = FieldOf(Key(StartQuery()).reply, "challenge");
    EXPECT_EQ(FieldOf(Key(ResponseQuery(IndependentAnswer(kAccessCode, challenge))).reply, "status"), "0");
  }
}

TEST_F(EmulatorTest, ScriptedAnswersStandInForTheLogin) {
  UseScript("start status -13\nresponse status 0\n");
  // No credentials are sent, which would be a 401 without the rule.
  EXPECT_EQ(FieldOf(Key(StartQuery(), std::nullopt).reply, "status"), "-13");
  // The answer "bad" proves nothing either, and yet the scripted status 0 is carried through to
  // the connection.
  EXPECT_EQ(FieldOf(Key(ResponseQuery("bad"), std::nullopt).reply, "status"), "0");
  EXPECT_EQ(FieldOf(State(kGetConnStat).reply, "status"), "0");  // "status 0" accepted the key
}

TEST_F(EmulatorTest, NoLineEndKeepsTheUsualAnswer) {
  UseScript("start noeol\n");
  const Outcome start = Key(StartQuery());
  EXPECT_TRUE(start.reply.starts_with("status=0&version=2&challenge="));
  EXPECT_EQ(start.reply.find_first_of("\r\n"), std::string::npos);
  // The challenge is the last field, so it is everything after the last '='; there is no line end
  // to cut off.
  const std::string challenge = start.reply.substr(start.reply.rfind('=') + 1);
  EXPECT_EQ(FieldOf(Key(ResponseQuery(IndependentAnswer(kAccessCode, challenge))).reply, "status"), "0");
}

TEST_F(EmulatorTest, OccurrenceRulesComeBeforeTheEveryOccurrenceRule) {
  // For the first start only the general rule fits, so it hangs 5 s. The second is dropped and the
  // third answered as usual, each by its own rule in place of the general one, which applies again
  // from the fourth.
  UseScript("start hang 5\nstart:2 drop\nstart:3 normal\nresponse:1 status -8\n");
  const Outcome first = Key(StartQuery()), second = Key(StartQuery()), third = Key(StartQuery()),
                fourth = Key(StartQuery());
  EXPECT_EQ(first.hang_ms, 5000);
  EXPECT_TRUE(second.drop);
  // The numbered rule replaces the general one and is not added to it, so no silence comes before
  // the drop.
  EXPECT_EQ(second.hang_ms, 0);
  EXPECT_EQ(FieldOf(third.reply, "status"), "0");
  EXPECT_EQ(fourth.hang_ms, 5000);

  const std::string challenge = FieldOf(third.reply, "challenge");
  EXPECT_EQ(FieldOf(Key(ResponseQuery("x")).reply, "status"), "-8");  // scripted, first response
  // The scripted answer did not use up the challenge handed out at the third start.
  EXPECT_EQ(FieldOf(Key(ResponseQuery(IndependentAnswer(kAccessCode, challenge))).reply, "status"), "0");
}

TEST_F(EmulatorTest, NewScriptCountsOccurrencesAfresh) {
  UseScript("echo:1 status -1\n");
  EXPECT_EQ(FieldOf(State(kEcho).reply, "status"), "-1");
  EXPECT_EQ(FieldOf(State(kEcho).reply, "status"), "-18");
  // The same text again: replacing the script restarts the count even if the rules have not
  // changed, so the next echo is number 1.
  UseScript("echo:1 status -1\n");
  EXPECT_EQ(FieldOf(State(kEcho).reply, "status"), "-1");
}

TEST_F(EmulatorTest, StolenKeyReportIsAcceptedAndLogged) {
  // The stolenaction field marks the page as a report. It needs no start before it and no DES
  // answer.
  const Outcome report = Key("/usbResponse.htm?grpname=Sales&usbsn=0011223344556677&stolenaction=1");
  EXPECT_EQ(report.reply, "status=0\r\n");
  EXPECT_NE(report.log_line.find("stolenreport#1"), std::string::npos) << report.log_line;
  EXPECT_NE(report.log_line.find("stolenaction=1"), std::string::npos) << report.log_line;
}

TEST_F(EmulatorTest, UnknownPagesAreNotFound) {
  EXPECT_EQ(Key("/index.htm").http_status, 404);
  // The page is known but the command is not, and the router treats that as not found too.
  EXPECT_EQ(Key("/usbPrivilege.htm?cmd=reboot").http_status, 404);
}

TEST_F(EmulatorTest, LogLinesHoldNoSecret) {
  std::string log;
  // Collects the lines of all requests, so that each secret is searched for in the whole log at
  // once.
  const auto keep = [&log](const Outcome& outcome) { log += outcome.log_line + "\n"; };
  const std::string soft_serial = std::string("softkey_") + kAccountUser + "_" + kAccountPassword;
  const auto soft_login = Login(kAccountUser, kAccountPassword);
  keep(Key(GroupListQuery()));
  const Outcome conf = Key(UserConfQuery("Sales"));
  keep(conf);
  // Uses the access code just issued, which then has passed through both its provisioning and a
  // login by the time the log is searched.
  keep(Connect(emulator_, FieldOf(conf.reply, "accesscode"), "8899AABBCCDDEEFF"));
  keep(Key(StartQuery(soft_serial, "101"), soft_login));
  keep(Key(ResponseQuery("", soft_serial, "101"), soft_login));
  keep(Key(StartQuery(), Login(kAdminUser, "WrongPass")));

  // Includes the refused password, since a mistyped one is often close to the real one.
  for (const std::string& secret : {std::string(kAdminPassword), std::string(kAccountPassword), std::string(kPsk),
                                   FieldOf(conf.reply, "accesscode"), std::string("WrongPass")}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << "log shows " << secret << ":\n" << log;
  }
  // A soft key's serial contains its password, so the log keeps the user name and masks the rest;
  // other serials appear in full.
  EXPECT_NE(log.find("usbsn=softkey_alice_***"), std::string::npos) << log;
  EXPECT_NE(log.find("loaduserconf#1 usbsn=8899AABBCCDDEEFF grpname=Sales user=admin"), std::string::npos) << log;
}

}  // namespace
}  // namespace router_emulator::testing