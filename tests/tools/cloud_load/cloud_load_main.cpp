// quorvel_cloud_load: quorvel-cloud under the load of a restaurant group, on a private
// PostgreSQL and loopback only. Prints commit and fan-out times, the servers' CPU and memory,
// and whether every acknowledged write is in the database. Exits 1 when a write was lost or
// applied twice, or a commit was never answered.
//   quorvel_cloud_load --restaurants 1 --devices 200 --rate 50 --seconds 120
//   quorvel_cloud_load --restaurants 100 --devices 10 --rate 100 --seconds 120
//   quorvel_cloud_load --instances 2 --balancer --kill-at 20 --seconds 60
//   quorvel_cloud_load --devices 200 --rate 50 --seconds 120 --hostile

#include "cloud_load.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Puts quorvel-cloud under load and prints what it did."));
  parser.addHelpOption();
  const auto option = [&](const char* name, const char* help, const char* value) {
    parser.addOption({QString::fromLatin1(name), QString::fromLatin1(help), QStringLiteral("n"), QString::fromLatin1(value)});
  };
  option("restaurants", "Restaurants.", "1");
  option("devices", "Listening devices per restaurant.", "20");
  option("rate", "Writes a second, all restaurants together.", "20");
  option("seconds", "How long the writes go on.", "10");
  option("instances", "quorvel-cloud instances on the one database.", "1");
  option("kill-at", "Seconds in at which the first instance is killed (restarted 2 s later).", "-1");
  option("threads", "Threads the devices are spread over.", "4");
  parser.addOption({QStringLiteral("balancer"), QStringLiteral("Devices dial HAProxy in front of the instances.")});
  parser.addOption({QStringLiteral("hostile"),
                    QStringLiteral("Silent connections, wrong-password sign-ins, non-reading and idle clients beside.")});
  parser.addOption({QStringLiteral("cloud"), QStringLiteral("The quorvel-cloud program."), QStringLiteral("path"),
                    QStringLiteral(QUORVEL_CLOUD_PROGRAM)});
  parser.addOption({QStringLiteral("logs"), QStringLiteral("A folder to keep the instances' logs in."),
                    QStringLiteral("folder")});
  parser.addOption({QStringLiteral("haproxy"), QStringLiteral("The HAProxy program."), QStringLiteral("path"),
                    QStringLiteral("haproxy")});
  parser.process(app);

  quorvel::load::LoadPlan plan;
  plan.restaurants = parser.value(QStringLiteral("restaurants")).toInt();
  plan.devicesPerRestaurant = parser.value(QStringLiteral("devices")).toInt();
  plan.writesPerSecond = parser.value(QStringLiteral("rate")).toDouble();
  plan.seconds = parser.value(QStringLiteral("seconds")).toDouble();
  plan.instances = parser.value(QStringLiteral("instances")).toInt();
  plan.killAfterSeconds = parser.value(QStringLiteral("kill-at")).toDouble();
  plan.threads = parser.value(QStringLiteral("threads")).toInt();
  plan.balancer = parser.isSet(QStringLiteral("balancer"));
  plan.hostile = parser.isSet(QStringLiteral("hostile"));
  plan.cloudProgram = parser.value(QStringLiteral("cloud"));
  plan.haproxyProgram = parser.value(QStringLiteral("haproxy"));
  plan.logFolder = parser.value(QStringLiteral("logs"));
  if (plan.restaurants < 1 || plan.devicesPerRestaurant < 1 || plan.writesPerSecond <= 0 || plan.seconds <= 0 ||
      plan.instances < 1) {
    std::cerr << "quorvel_cloud_load: restaurants, devices, rate, seconds and instances must be positive\n";
    return 2;
  }
  try {
    const auto report = quorvel::load::runLoad(plan, std::cerr);
    quorvel::load::printReport(plan, report, std::cout);
    return report.lostAcknowledged == 0 && report.appliedTwice == 0 && report.unanswered == 0 ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "quorvel_cloud_load: " << error.what() << "\n";
    return 1;
  }
}
