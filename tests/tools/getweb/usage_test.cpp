// Command lines getweb cannot work with: a clear message on standard error and in the
// log (when one was named), exit status 2, and no request.
#include <algorithm>

#include "getweb_fixture.h"

namespace getweb_test {

namespace {

constexpr const char* kUrl = "http://admin:S3cret-Pw!@127.0.0.1:9/usbStartConnection.htm?cmd=1";

TEST_F(GetwebTest, RefusesACommandLineItCannotWorkWith) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"-o", kLogName, "-O", kReplyName}, "the URL is missing"},
      {{"-o", kLogName, kUrl}, "-O document-file is missing"},
      {{"-o", kLogName, "-O", kReplyName, "-t", "0", kUrl}, "-t needs a number from 1 to 100, not \"0\""},
      {{"-o", kLogName, "-O", kReplyName, "-t", "three", kUrl}, "-t needs a number from 1 to 100"},
      {{"-o", kLogName, "-O", kReplyName, kUrl, "-T"}, "-T needs a number"},
      {{"-o", kLogName, "-O", kReplyName, "-T", "-5", kUrl}, "-T needs a number from 1 to 3600"},
      {{"-o", kLogName, "-O", kReplyName, "-q", kUrl}, "unknown option -q"},
      {{"-o", kLogName, "-O", kReplyName, kUrl, kUrl}, "only one URL may be given"},
      {{"-o", kLogName, "-O", kReplyName, "ftp://admin:S3cret-Pw!@127.0.0.1/x"}, "the URL is not of the form"},
      {{"-o", kLogName, "-O", kReplyName, "http://admin:S3cret-Pw!@127.0.0.1:65536/x"}, "the URL is not of the form"},
      {{"-o", kLogName, "-O", kReplyName, "http://admin:S3cret-Pw!@/x"}, "the URL is not of the form"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    WriteFile(kReplyName, "status=0&version=2&challenge=from-an-earlier-run\n");
    const bool names_the_reply = std::find(c.arguments.begin(), c.arguments.end(), kReplyName) != c.arguments.end();

    const Finished run = Run(c.arguments);

    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.error_output.find(c.message), std::string::npos) << run.error_output;
    EXPECT_NE(run.error_output.find("usage: getweb"), std::string::npos) << run.error_output;
    EXPECT_NE(Log().find(std::string("getweb: ") + c.message), std::string::npos) << Log();
    EXPECT_EQ(run.error_output.find(kPassword), std::string::npos) << run.error_output;
    EXPECT_EQ(Log().find(kPassword), std::string::npos) << Log();
    EXPECT_EQ(Reply().has_value(), !names_the_reply) << "an old reply must not pass for the answer";
  }
}

TEST_F(GetwebTest, SaysOnStandardErrorWhatIsWrongWhenThereIsNoLog) {
  const Finished run = Run({"-O", kReplyName});

  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.error_output.find("getweb: the URL is missing"), std::string::npos) << run.error_output;
  EXPECT_EQ(FileNames(), std::vector<std::string>{});
}

}  // namespace

}  // namespace getweb_test
