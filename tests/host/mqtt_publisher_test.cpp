// Publishing to a real Mosquitto broker on loopback: topics and payloads,
// the retained identity, a broker restart, and the bounded queue.
#include "host/mqtt_publisher.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/support/mqtt_broker.h"

namespace {

using testing_support::MqttBroker;
using testing_support::MqttSubscriber;
using testing_support::ReceivedMessage;
using Json = nlohmann::json;
using Messages = std::vector<ReceivedMessage>;

// Each accepted URL is checked for its host, port and topic prefix. From these cases, a missing
// port reads as 1883 and a missing path as the prefix "ddhost". A trailing slash is dropped, and
// the brackets around an IPv6 host are removed.
TEST(MqttUrl, ReadsHostPortAndPrefix) {
  struct Case {
    std::string text;
    std::string host;
    int port;
    std::string prefix;
  };
  const Case ok[] = {
      {"mqtt://broker.plant", "broker.plant", 1883, "ddhost"},
      {"mqtt://10.0.0.5:8883", "10.0.0.5", 8883, "ddhost"},
      {"mqtt://localhost:1884/plant/line1", "localhost", 1884, "plant/line1"},
      {"mqtt://localhost/tank-farm/", "localhost", 1883, "tank-farm"},
      {"mqtt://[::1]:1883/p", "::1", 1883, "p"},
  };
  for (const auto& c : ok) {
    std::string why;
    const auto url = host::ParseMqttUrl(c.text, &why);
    ASSERT_TRUE(url) << c.text << ": " << why;
    EXPECT_EQ(url->host, c.host) << c.text;
    EXPECT_EQ(url->port, c.port) << c.text;
    EXPECT_EQ(url->prefix, c.prefix) << c.text;
  }
  // Every rejected text must also leave a reason in why. The cases cover a wrong scheme, an empty
  // host, port 0 or 70000, a port with a letter or no digits, an unclosed or trailing bracket,
  // wildcard, empty and $-led prefix levels, a space, and a semicolon.
  for (const char* bad : {"http://x", "mqtt://", "mqtt://x:0", "mqtt://x:70000", "mqtt://x:1a", "mqtt://x:", "mqtt://[::1", "mqtt://[::1]x", "mqtt://x/a/+/b",
                          "mqtt://x/a//b", "mqtt://x/#", "mqtt://x/$SYS", "mqtt://a b", "mqtt://x;rm/p"}) {
    std::string why;
    EXPECT_FALSE(host::ParseMqttUrl(bad, &why)) << bad;
    EXPECT_FALSE(why.empty()) << bad;
  }
}

// Only "value" differs between samples, so SampleValues can tell the published messages apart.
Json Sample(int n) { return {{"value", n}, {"unit", "mbar"}, {"status", Json::array()}, {"time", "t"}}; }

// The values go into a set, so the order of arrival and any message delivered twice do not change
// a comparison.
std::set<int> SampleValues(const Messages& ms, const std::string& topic) {
  std::set<int> out;
  for (const auto& m : ms) {
    if (m.topic == topic) out.insert(Json::parse(m.payload)["value"].get<int>());
  }
  return out;
}

host::MqttOptions Quick(std::size_t limit = 1000) {
  host::MqttOptions o;
  o.queue_limit = limit;
  // Long enough that the test's subscriber is back on a restarted broker
  // before the publisher sends what it kept.
  o.reconnect_delay = 2;
  // With the maximum equal to the delay, the wait between reconnect attempts cannot grow from one
  // retry to the next.
  o.reconnect_delay_max = 2;
  return o;
}

TEST(MqttPublisher, OneTopicPerVariableAndTheIdentityRetained) {
  MqttBroker broker;
  MqttSubscriber sub(broker.port(), "plant/#");
  // The subscription is confirmed before the publisher exists, so no message is published unseen.
  ASSERT_TRUE(sub.WaitSubscribed());
  host::MqttPublisher pub(*host::ParseMqttUrl(broker.Url("plant")), Quick());
  // The device topic joins the three numbers with hyphens under the prefix: 96, 4097 and 1234 give
  // "plant/96-4097-1234". The tag's '/' and '#' appear only in the identity payload, checked
  // below.
  pub.SetDevice(96, 4097, 1234, {{"tag", "TANK/01#"}, {"device_id", 1234}});
  EXPECT_EQ(pub.DeviceTopic(), "plant/96-4097-1234");
  for (int i = 0; i < 5; ++i) pub.Publish("Param_ActAI1", Sample(i));
  pub.Publish("Param_ActAI2", Sample(7));
  ASSERT_TRUE(pub.Flush(10)) << pub.stats().last_error;
  // Seven messages are expected: the six samples plus the identity.
  EXPECT_TRUE(sub.WaitFor([](const Messages& ms) { return ms.size() >= 7; }));
  const auto ms = sub.Messages();
  EXPECT_EQ(SampleValues(ms, "plant/96-4097-1234/Param_ActAI1"), (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(SampleValues(ms, "plant/96-4097-1234/Param_ActAI2"), (std::set<int>{7}));
  const auto stats = pub.stats();
  // The six messages counted here are the samples; the identity message is not among them.
  EXPECT_EQ(stats.queued, 6u);
  EXPECT_EQ(stats.acknowledged, 6u);
  EXPECT_EQ(stats.dropped, 0u);
  EXPECT_EQ(stats.waiting, 0u);

  // A subscriber that comes later still finds the identity, kept by the broker.
  MqttSubscriber late(broker.port(), "plant/+/identity");
  ASSERT_TRUE(late.WaitFor([](const Messages& ms) { return !ms.empty(); }));
  const auto id = late.Messages().front();
  EXPECT_EQ(id.topic, "plant/96-4097-1234/identity");
  EXPECT_TRUE(id.retain);
  EXPECT_EQ(Json::parse(id.payload)["tag"], "TANK/01#");
}

TEST(MqttPublisher, ABrokerRestartLosesNoSampleAndTheIdentityIsRetainedAgain) {
  MqttBroker broker;
  auto sub = std::make_unique<MqttSubscriber>(broker.port(), "p/#");
  ASSERT_TRUE(sub->WaitSubscribed());
  host::MqttPublisher pub(*host::ParseMqttUrl(broker.Url("p")), Quick());
  pub.SetDevice(1, 2, 3, {{"tag", "T"}});
  for (int i = 0; i < 10; ++i) pub.Publish("v", Sample(i));
  ASSERT_TRUE(pub.Flush(10));

  broker.Stop();
  // The old subscriber is dropped with its broker; the twenty samples published next can only wait
  // in the publisher's queue.
  sub.reset();
  for (int i = 10; i < 30; ++i) pub.Publish("v", Sample(i));
  EXPECT_FALSE(pub.Flush(0.3)) << "nothing can be confirmed while the broker is away";
  EXPECT_FALSE(pub.stats().connected);
  broker.Start();
  sub = std::make_unique<MqttSubscriber>(broker.port(), "p/#");
  ASSERT_TRUE(sub->WaitSubscribed());

  // The 15-second flush leaves room for the fixed 2-second reconnect delay and the resending of
  // the queue.
  ASSERT_TRUE(pub.Flush(15)) << pub.stats().last_error;
  std::set<int> expected;
  for (int i = 10; i < 30; ++i) expected.insert(i);
  // Only 10 to 29 are expected, because samples 0 to 9 went to the broker before it stopped, and
  // this subscriber did not exist then.
  EXPECT_TRUE(sub->WaitFor([&](const Messages& ms) { return SampleValues(ms, "p/1-2-3/v") == expected; }));
  const auto stats = pub.stats();
  EXPECT_EQ(stats.dropped, 0u);
  // Thirty acknowledgements: ten before the stop and twenty after the restart.
  EXPECT_EQ(stats.acknowledged, 30u);
  // There is at least one connection before the stop and one after the restart.
  EXPECT_GE(stats.connects, 2u);
  // The restarted broker kept nothing; the publisher gave it the identity again.
  MqttSubscriber late(broker.port(), "p/+/identity");
  EXPECT_TRUE(late.WaitFor([](const Messages& ms) { return !ms.empty() && ms.front().retain; }));
}

TEST(MqttPublisher, PastTheBoundTheOldestSamplesGiveWayAndAreCounted) {
  MqttBroker broker;
  // The broker is stopped before the publisher starts. With a bound of 5, eight samples drop the
  // oldest three (0, 1 and 2) and keep 3 to 7.
  broker.Stop();
  host::MqttPublisher pub(*host::ParseMqttUrl(broker.Url("q")), Quick(5));
  pub.SetDevice(1, 2, 3, {});
  for (int i = 0; i < 8; ++i) pub.Publish("v", Sample(i));
  EXPECT_EQ(pub.stats().dropped, 3u);
  EXPECT_EQ(pub.stats().waiting, 5u);
  broker.Start();
  MqttSubscriber sub(broker.port(), "q/#");
  ASSERT_TRUE(sub.WaitSubscribed());
  ASSERT_TRUE(pub.Flush(15)) << pub.stats().last_error;
  EXPECT_TRUE(sub.WaitFor([](const Messages& ms) { return SampleValues(ms, "q/1-2-3/v") == std::set<int>{3, 4, 5, 6, 7}; }));
  EXPECT_EQ(pub.stats().acknowledged, 5u);
}

// The whole block, including the destructor at its closing brace, must finish within 3 seconds.
// That includes construction, a hundred publishes and a 0.5-second flush against a stopped broker.
TEST(MqttPublisher, AnUnreachableBrokerNeverBlocksTheCaller) {
  MqttBroker broker;
  broker.Stop();
  const auto start = std::chrono::steady_clock::now();
  {
    host::MqttPublisher pub(*host::ParseMqttUrl(broker.Url()), Quick());
    pub.SetDevice(1, 2, 3, {});
    for (int i = 0; i < 100; ++i) pub.Publish("v", Sample(i));
    EXPECT_FALSE(pub.Flush(0.5));
    EXPECT_EQ(pub.stats().acknowledged, 0u);
    EXPECT_NE(pub.stats().last_error.find("cannot reach the broker"), std::string::npos) << pub.stats().last_error;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

}  // namespace
